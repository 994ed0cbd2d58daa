#include "db/search/polygon.h"

#include "support/unit_test.h"

namespace test {
namespace {

TEST(Polygons, IntersectWhenTheyShareAPointAtAnyScale) {
  const std::string square = "POLYGON((0 0,0 10,10 10,10 0))";
  // Its long side runs through (1 1), (2 2) and so on.
  const std::string huge = "POLYGON((-2147483648 -2147483648,-2147483648 2147483647,2147483647 2147483647))";
  const std::vector<std::tuple<std::string, std::string, bool>> cases = {
      {square, "POLYGON((10 10,10 20,20 20,20 10))", true},
      {square, "POLYGON((11 10,11 20,20 20,20 10))", false},
      {square, "polygon((2 2,3 2,3 3,2 2))", true},
      {"POLYGON((-9 -9,-9 19,19 19,19 -9),(-1 -1,11 -1,11 11,-1 11))", square, false},
      {"POLYGON((0 0,0 100000,100000 0))", "POLYGON((60000 60000,60000 90000,90000 60000))", false},
      {"POLYGON((0 0,0 100000,100000 0))", "POLYGON((40000 40000,60000 90000,90000 60000))", true},
      {huge, "POLYGON((2000000000 2000000000,2000000009 2000000000,2000000009 0))", true},
      {huge, "POLYGON((2000000001 2000000000,2000000009 2000000000,2000000009 0))", false},
      {square, "POLYGON((0.5 0.5,0 5,5 5))", false},
      {square, "POLYGON((0 0,0 5,4294967301 5))", false},
      {square, "POLYGON(())", false},
      {square, "POINT(1 1)", false},
      {square, "", false},
  };
  for (const auto& [a, b, expected] : cases) {
    EXPECT_EQ(hx_server::PolygonsIntersect(a, b), expected) << a << b;
    EXPECT_EQ(hx_server::PolygonsIntersect(b, a), expected) << b << a;
  }
}

}  // namespace
}  // namespace test
