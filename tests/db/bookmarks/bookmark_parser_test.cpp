#include "db/bookmarks/bookmark_parser.h"

#include "support/unit_test.h"

namespace test {
namespace {

struct Collector : hx::BookmarkResources {
  Collector(const std::string& bookmarks, unsigned groups) {
    ParseBookmarks(*XmlParseRoot(Document, Root(bookmarks)), "case", groups, *this);
  }
  void OnBookmark(const BookmarkRecord& record) override { Records.push_back(record); }

  XMLDocument Document;
  std::vector<BookmarkRecord> Records;
};

TEST(BookmarkParser, SkipsWhatIsIncompleteUnlessItIsADeletion) {
  const Collector parsed(
      "<Bookmark Name='n' Start='1' End='2'/><Bookmark ID='a' Start='1' End='2'/>"
      "<Bookmark ID='b' Name='n' Start='x' End='2'/><Bookmark ID='c' Delete='1' Start='x'/>"
      "<Bookmark ID='d' Name='n' Start='-5' End='4294967295' Delete='no' Description=''/>",
      BookmarkGroupEvents);
  EXPECT_THAT(parsed.Records,
              ElementsAre(FieldsAre("c", "case", "", std::nullopt, FieldsAre(0, 0, IsEmpty()), true),
                          FieldsAre("d", "case", "n", Optional(Eq("")), FieldsAre(-5, 4294967295, IsEmpty()), false)));
}

TEST(BookmarkParser, ReadsTheChosenGroupsInTheirOrder) {
  const std::string access = "<AccessDevices ID='7'><Device Number='2'><Input ID='3'/></Device></AccessDevices>";
  const std::string bookmark =
      "<Bookmark ID='b' Name='n' Start='1' End='2'>" + access +
      "<POSATM ID='917504'><Port ID='6'/></POSATM><POSATM ID='1'><Port ID='9'/></POSATM>"
      "<Events ID='1'><Event ID='9'/></Events><Events ID='655360'>" +
      Rule(4) + access +
      "<Event ID='5'/></Events>"
      "<Devices ID='19070975'><Device Number='2'><Audio><Input Number='3'/></Audio><Video><Input Number='1'/></Video>"
      "<Video><Input Number='9'/></Video><Context Number='4'><Video><Input Number='1'/></Video></Context>"
      "</Device></Devices></Bookmark>";
  const auto resources = [&](unsigned groups) { return Collector(bookmark, groups).Records.at(0).Scope.Resources; };
  using List = std::vector<BookmarkResource>;
  EXPECT_EQ(resources(BookmarkGroupEvents),
            (List{EventSource{5}, AccessInput{7, 2, 3}, AnalyticsRule{196608, 1, 2, 4}}));
  EXPECT_EQ(resources(BookmarkGroupDevices | BookmarkGroupPosAtm),
            (List{InputSource{{1, 2, 0x22, 0x41}}, InputSource{{1, 2, 0x22, 0x01}}, InputSource{{35, 2, 0x22, 0x01}},
                  PosPort{6}}));
}

TEST(BookmarkParser, ResourcesCompareAsAMultiset) {
  const BookmarkScope stored{1, 2, {EventSource{1}, PosPort{1}, PosPort{1}}};
  EXPECT_FALSE(BookmarkChanged(stored, {1, 2, {PosPort{1}, EventSource{1}, PosPort{1}}}));
  EXPECT_TRUE(BookmarkChanged(stored, {1, 2, {EventSource{1}, EventSource{1}, PosPort{1}}}));
  EXPECT_TRUE(BookmarkChanged(stored, {1, 3, stored.Resources}));
}

}  // namespace
}  // namespace test
