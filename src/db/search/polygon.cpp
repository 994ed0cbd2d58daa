/*
 * Tests whether two WKT texts describe polygons that meet, and offers the test to SQLite as a
 * function. A text is read into 32-bit integers and then converted to long double for the test
 * itself. Text that cannot be read yields no polygon, and the answer is then false instead of an
 * error that would break off the query.
 */
#include "db/search/polygon.h"

#include <cstdint>
#include <optional>

#include <boost/geometry/algorithms/convert.hpp>
#include <boost/geometry/algorithms/intersects.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/io/wkt/read.hpp>
#include <boost/geometry/strategies/strategies.hpp>

namespace hx_server {
namespace {

namespace geometry = boost::geometry;

template <typename Coordinate>
using Polygon =
    geometry::model::polygon<geometry::model::d2::point_xy<Coordinate>, /*ClockWise=*/true, /*Closed=*/false>;

// The product of two coordinate differences takes 64 bits, and this is the type that holds them all.
using ExactPolygon = Polygon<long double>;

std::optional<ExactPolygon> ReadWktPolygon(const std::string& text) try {
  Polygon<std::int32_t> read;
  geometry::read_wkt(text, read);
  // An empty polygon can be read without an exception, but has no points to test.
  if (read.outer().empty()) return std::nullopt;
  ExactPolygon exact;
  geometry::convert(read, exact);
  return exact;
} catch (const std::exception&) {
  return std::nullopt;
}

std::string TextOf(sqlite3_value* value) {
  const unsigned char* text = sqlite3_value_text(value);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace

bool PolygonsIntersect(const std::string& first, const std::string& second) {
  const std::optional<ExactPolygon> a = ReadWktPolygon(first);
  // The second text is not read when the first has failed, so testing b alone covers both.
  const std::optional<ExactPolygon> b = a ? ReadWktPolygon(second) : std::nullopt;
  return b && geometry::intersects(*a, *b);
}

// Must be registered with two arguments, as both are read without a look at the count.
void polygon_intersects::call(sqlite3_context* context, std::span<sqlite3_value*> arguments) {
  sqlite3_result_int(context, PolygonsIntersect(TextOf(arguments[0]), TextOf(arguments[1])) ? 1 : 0);
}

}  // namespace hx_server
