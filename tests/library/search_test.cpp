/*
 * Checks what a search returns for a time range, a list of sources and metadata filters, and how
 * replies are split, copied from the request or withheld. Rows come either from inserts, where
 * exact times or large numbers matter, or from alarms that the plugin logs itself. A search sends
 * its replies before it returns, so a test waits only for logged alarms to reach the database, not
 * for replies.
 */
#include <regex>

#include "library/library_test.h"

namespace test {
namespace {

// Starts the plugin on an empty log for each test and turns replies into lists and strings that
// are easy to compare.
class Searches : public LibraryTest {
 protected:
  Searches() {
    // The rows here date from 1970, and a daily purge would mix its lines into the log.
    WriteFile("quillon.xml", Root("<Events MaximumLogAge='0'/>"));
    Start();
  }

  Texts Replies(const std::string& request) {
    // Replies of earlier searches are dropped, so the result belongs to this request alone.
    // Requests that get no reply still return Done, which is why the check can stand here.
    Received.Clear();
    EXPECT_EQ(Host.Search(request), Done);
    return Plain(Received.Texts(Channel::Reply));
  }

  std::string BeginTimes(const std::string& request) {
    // Reads just the first reply, and throws if there is none. A reply without results gives an
    // empty string.
    const std::string reply = Replies(request).at(0);
    const std::regex begin("BeginTime='([0-9]+)'");
    std::string times;
    for (std::sregex_iterator match(reply.begin(), reply.end(), begin), end; match != end; ++match) {
      times += (times.empty() ? "" : " ") + match->str(1);
    }
    return times;
  }

  // The select gives the door, the begin and the end.
  static void InsertDoors(const std::string& select) {
    // The star supplies the first three columns, and the constants after it are the rest of the
    // key of a door, so the select must give its values in that order.
    Query(
        "INSERT INTO LoggedSources (SrcInputNumber, BeginTimestamp, EndTimestamp, SrcParmsType, SrcPluginID, "
        "SrcDeviceNumber, SrcSuppNumber) SELECT *, 3, 65536, 1, 0 FROM (" +
        select + ")");
  }
};

TEST_F(Searches, FindEventsThatOverlapTheRangeOrBeganInItWithoutAnEnd) {
  InsertDoors("VALUES (1,1,9), (1,2,10), (1,3,NULL), (1,4,30), (1,10,NULL), (1,20,25), (1,21,22), (2,15,16)");
  // Touching a border is enough: (2,10) and (20,25) count. The row (3,NULL) has no end and began
  // before 10, so it is left out, while (10,NULL) began in the range.
  EXPECT_EQ(BeginTimes(Search(10, 20, Door(1))), "2 4 10 20");
  // The end is the largest unsigned 32-bit number, which must not be taken for a negative one.
  EXPECT_EQ(BeginTimes(Search(21, 4294967295, Door(1))), "4 20 21");
}

TEST_F(Searches, TheReplyMirrorsTheRequestAndCarriesLogIdsOfAnySize) {
  // The next ids are 4294967296, the first that no longer fit in 32 bits.
  Query("INSERT INTO sqlite_sequence VALUES ('LoggedSources', 4294967295), ('MetadataEvent', 4294967295)");
  Host.Configure(Delta(Event("Log='1'", Rule(9))));
  Host.Alarm(RuleAlarm(9, true, 10, Pair("b", "1 &lt; 2") + Pair("a", "x")));
  Host.Alarm(RuleAlarm(9, false, 11, Pair("c", "y")));
  ASSERT_TRUE(Becomes("SELECT count(*) FROM Metadata", 3));

  // Elements ahead of Events are dropped from the reply and those after it are kept. The rule has
  // results and so comes before the door, against the order of the request.
  const std::string request = "<hxRoot Id='7' Type='1' Start='0' End='99'><Other/><Events Tag='t'>" + Door(1) +
                              Rule(9) + "</Events><eventsToo/></hxRoot>";
  Received.Clear();
  Host.Plugin.Read({request}, 42);
  EXPECT_THAT(Received.Messages(), Contains(Field(&Message::Destination, 42)));
  EXPECT_THAT(Plain(Received.Texts(Channel::Reply)),
              ElementsAre("<hxRoot Id='7' Type='1' Start='0' End='99'><Events Tag='t' Last='1'>" +
                          Rule(9,
                               "<Result BeginTime='10' BeginMilliseconds='0' EndTime='11' EndMilliseconds='0'>"
                               "<EventMetadata Timestamp='10' Milliseconds='0' Key='b' Value='1 &lt; 2'/>"
                               "<EventMetadata Timestamp='10' Milliseconds='0' Key='a' Value='x'/>"
                               "<EventMetadata Timestamp='11' Milliseconds='0' Key='c' Value='y'/></Result>") +
                          Door(1) + "</Events><eventsToo/></hxRoot>"));
  // With a filter, a result stands for the one metadata event that matched, so it ends when it
  // begins and lacks the pair of time 11. The other pair of the same event is still listed.
  EXPECT_THAT(Replies(Search(0, 99, Rule(9, Pair("a", "x")))),
              ElementsAre(HasSubstr("<Result BeginTime='10' BeginMilliseconds='0' EndTime='10' EndMilliseconds='0'>"
                                    "<EventMetadata Timestamp='10' Milliseconds='0' Key='b' Value='1 &lt; 2'/>"
                                    "<EventMetadata Timestamp='10' Milliseconds='0' Key='a' Value='x'/></Result>")));
}

TEST_F(Searches, RepliesAreCutAt4000Results) {
  InsertDoors(WithNumbers(9000) + "SELECT 1, i, i FROM n UNION ALL SELECT 2, i, i FROM n");
  const auto parts = [&](int end, const std::string& sources) {
    Texts summary;
    for (const std::string& reply : Replies(Search(1, end, sources))) {
      // Gives for example "4000 in 2" for a reply with 4000 results from two doors, with " last"
      // added when no further reply is announced.
      summary.push_back(Fill("{} in {}{}", Occurrences(reply, "<Result "), Occurrences(reply, "<Input "),
                             Occurrences(reply, "Last='0'") == 1 ? "" : " last"));
    }
    return summary;
  };
  // Exactly 4000 results fill one reply, which is already the last; no empty one may follow.
  EXPECT_THAT(parts(4000, Door(1)), ElementsAre("4000 in 1 last"));
  EXPECT_THAT(parts(9000, Door(1)), ElementsAre("4000 in 1", "4000 in 1", "1000 in 1 last"));
  // 3000 results of one door and 1000 of the other fill the first reply, and the 2000 that remain
  // fall to a single door.
  EXPECT_THAT(parts(3000, Door(1) + Door(2)), ElementsAre("4000 in 2", "2000 in 1 last"));
}

TEST_F(Searches, FiltersCompareTextsNumbersAndPolygons) {
  // Each pair gets its position as its time, 1 to 8, so the expected strings below name the pairs
  // that match.
  int time = 0;
  for (const std::string& pair :
       {Pair("Name", "Front Door"), Pair("name", "DOORWAY"), Pair("Speed", "9"), Pair("Speed", "10"),
        Pair("Speed", "12.5"), Pair("Zone", "POLYGON((0 0,0 10,10 10,10 0))"), Pair("Zone", "none"),
        Pair("it&apos;s", "&apos;); DROP TABLE Metadata; --")}) {
    Host.Alarm(RuleAlarm(1, true, ++time, pair));
  }
  // These two carry a matching pair but have another rule or lie past the end of the range, so
  // their times must not turn up.
  Host.Alarm(RuleAlarm(2, true, 1, Pair("Speed", "10")));
  Host.Alarm(RuleAlarm(1, true, 100, Pair("Speed", "10")));
  ASSERT_TRUE(Becomes("SELECT count(*) FROM Metadata", 10));

  const auto filter = [](const char* key, const char* value, int comparison, int type) {
    return Fill("<EventMetadata Key='{}' Value='{}' Operator='{}' Type='{}'/>", key, value, comparison, type);
  };
  // Shares just the corner (10,10) with the stored square, which still counts as meeting it.
  const char* touching = "POLYGON((10 10,10 20,20 20))";
  // Keys and texts ignore case, and an empty key looks at the pairs of any name. Several filters
  // are joined by "or". As a number "9) --" is read as 9. The value "1e3" has no effect and lets
  // all eight through, and likewise the empty value adds nothing to the two filters beside it,
  // which find 3 and 2. Quotes and SQL words in a key or value are compared as plain text.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {Pair("NAME", "doorway"), "2"},
      {filter("Name", "doorway", 9, 0), "2"},
      {filter("Name", "doorway", 2, 0), "1"},
      {filter("Name", "door", 3, 0), "1 2"},
      {filter("Name", "way", 4, 2), "1"},
      {filter("", "o", 3, 0), "1 2 6 7 8"},
      {filter("Speed", "10", 5, 1), "4 5"},
      {filter("Speed", "10", 6, 1), "3 4"},
      {filter("Speed", "10", 7, 1), "5"},
      {filter("Speed", "10.0", 8, 1), "3"},
      {filter("Speed", "9) --", 1, 1), "3"},
      {filter("Speed", "1e3", 5, 1), "1 2 3 4 5 6 7 8"},
      {filter("Speed", "", 5, 1) + Pair("Speed", "9") + Pair("Name", "doorway"), "2 3"},
      {filter("Zone", touching, 3, 3), "6"},
      {filter("Zone", touching, 4, 3), "7"},
      {Pair("it&apos;s", "&apos;); DROP TABLE Metadata; --"), "8"},
      {Pair("Name", "&apos; OR &apos;1&apos;=&apos;1"), ""},
  };
  for (const auto& [filters, times] : cases) EXPECT_EQ(BeginTimes(Search(1, 99, Rule(1, filters))), times) << filters;

  // This combination cannot be evaluated. The rule is left out of the reply and the failure
  // logged, while the door is still answered.
  EXPECT_THAT(Replies(Search(1, 99, Rule(1, filter("Zone", touching, 1, 3)) + Door(1))),
              ElementsAre(HasSubstr("<Events Last='1'>" + Door(1) + "</Events>")));
  EXPECT_THAT(LogOf(Received, 50), ElementsAre(StartsWith("50 Failed to update temp table: ")));
}

TEST_F(Searches, BadRequestsGetNoReplyAndOneWithoutSourcesGetsItsOwnText) {
  const std::vector<std::pair<std::string, Texts>> cases = {
      {"<hxRoot", {}},
      {"<other/>", {"25 Event search failure - invalid XML or missing hxRoot tag"}},
      {"<hxRoot/>", {}},
      {"<hxRoot Start='1' End='2'><Events/></hxRoot>",
       {"25 Event search ignored - missing start/end time(s) and/or search type"}},
  };
  for (const auto& [request, log] : cases) {
    EXPECT_THAT(Replies(request), IsEmpty());
    EXPECT_EQ(LogOf(Received), log);
  }
  Replies(Search(1, 2, " <Unknown/> "));
  // Compared without Plain, because the spaces around the unknown element must come back as they
  // were sent.
  EXPECT_THAT(Received.Texts(Channel::Reply), ElementsAre(Search(1, 2, " <Unknown/> ")));
}

TEST_F(Searches, DatabaseFailuresAreLogged) {
  const std::string failure = "75 Failed database operation: search request to database. Database engine error.";
  InsertDoors("VALUES (1,1,1), (1,2,2)");
  // The metadata event belongs to the second row, so only that row's pairs are affected by what
  // follows.
  Query("INSERT INTO MetadataEvent (LogID, EventID) VALUES (1, 2); DROP TABLE Metadata");
  EXPECT_THAT(Replies(Search(1, 2, Door(1))), IsEmpty());
  EXPECT_THAT(LogOf(Received), ElementsAre(failure));

  // Reading the second event's pair overflows.
  Query(
      "CREATE TABLE Metadata (LogID INTEGER PRIMARY KEY, Metaname);"
      "INSERT INTO Metadata VALUES (1, -9223372036854775807 - 1); ALTER TABLE Metadata ADD Metavalue AS "
      "(abs(Metaname))");
  EXPECT_EQ(BeginTimes(Search(1, 2, Door(1))), "1");
  EXPECT_THAT(LogOf(Received, 50), ElementsAre(failure));

  std::filesystem::remove("quillon.db");
  EXPECT_THAT(Replies(Search(1, 2, Door(1))), IsEmpty());
  EXPECT_THAT(LogOf(Received, 50), ElementsAre("50 Ignoring search request"));
}

}  // namespace
}  // namespace test
