/*
 * Checks what the plugin keeps in quillon.xml, what it shows the host of it, and what both hold
 * after deltas and restarts. A test writes the file or sends a delta, calls Restart so that the
 * file is read again, and compares the file, the sent configuration and the host's log. Text from
 * the file is matched with double quotes, text sent to the host with single quotes.
 */
#include "linkage/linkage_test.h"

namespace test {
namespace {

using standin::ReadFile;
using standin::WriteFile;
using Configurations = LinkageTest;

TEST_F(Configurations, AFirstStartWritesTheDefaults) {
  EXPECT_THAT(LogOf(Host),
              ElementsAre("25 Failed to load config and event linkages. Creating new config file with defaults."));
  EXPECT_THAT(ReadFile("quillon.xml"),
              HasSubstr(R"(<Events MaximumLogAge="30" MinimumFreeBytes="104857600" EnableDebugMessages="0" )"
                        R"(DatabaseName="quillon.db" LogThreshhold="1" ID="655360" EventMonitor="1" MaxType="1" )"));
  const std::string sent = Configuration();
  EXPECT_THAT(sent,
              StartsWith("<hxRoot Delta='0'><Events MaximumLogAge='30' MinimumFreeBytes='104857600' ID='655360' "));
  EXPECT_THAT(sent, EndsWith("AnalyzeVideo='1'/><Webhooks ID='655360' Methods='POST' SendIntervalSec='5'/></hxRoot>"));
  EXPECT_EQ(Occurrences(sent, "='1'"), 44);
}

TEST_F(Configurations, TheFileKeepsWhatTheHostIsNotShown) {
  // Groups and profiles stand before the events here, while the sent configuration lists events,
  // then profiles, then groups.
  WriteFile("quillon.xml", Root("<Events DatabaseName='other.db' EnableDebugMessages='7' LogThreshhold='4'>" +
                                GroupOf(1, true, {Inverted(Door(1))}) + "<Profile Name='p'/><profiles/><Other/>" +
                                Event("ID='9'", Group(1)) + Event("ID='3'", Door(2)) + "</Events>" + Cases("c", "")));
  Restart();
  EXPECT_THAT(LogOf(Host), ElementsAre("25 Loaded config and event linkages."));
  Configure(Delta(Event("", Door(3)), "DatabaseName='ignored.db'"));

  EXPECT_THAT(ReadFile("quillon.xml"),
              AllOf(HasSubstr(R"(EnableDebugMessages="1" DatabaseName="other.db" LogThreshhold="4")"),
                    HasSubstr(R"(<Case ID="c"/>)")));
  const std::string rest = " Threshold='0' PreAlarm='0' PostAlarm='0' Log='0' AssociationGUID=''";
  // The new event gets ID 10, one above the highest ID in use, although the event read last has ID
  // 3.
  EXPECT_THAT(Configuration(), AllOf(HasSubstr(Event("ID='9'" + rest, Group(1)) + Event("ID='3'" + rest, Door(2)) +
                                               Event("ID='10'" + rest, Door(3)) + "<Profile Name='p'/><profiles/>" +
                                               GroupOf(1, true, {Inverted(Door(1))}) + "</Events>"),
                                     Not(HasSubstr("other.db")), Not(HasSubstr("Case"))));
}

TEST_F(Configurations, ScheduleEntriesAddUpAndAreWrittenAsRuns) {
  const auto entry = [](int first, int last, int enabled) {
    return Fill("<Entry FirstHour='{}' LastHour='{}' AlarmEnabled='{}'/>", first, last, enabled);
  };
  // Hour 1 is enabled with 1 and hours 2 to 5 with 3, yet they come back as one run written with
  // 3. The entry with 0 clears none of them, a first hour of -1 voids its entry, and a last hour
  // of -1 leaves just hour 167 on.
  Configure(Delta(Event("", Door(1), "",
                        "<Schedule>" + entry(1, 3, 1) + entry(2, 5, 3) + entry(0, 167, 0) + entry(-1, 50, 3) +
                            entry(167, -1, 3) + "</Schedule>")));
  EXPECT_THAT(Configuration(), HasSubstr("<Schedule>" + entry(0, 0, 0) + entry(1, 5, 3) + entry(6, 166, 0) +
                                         entry(167, 167, 3) + "</Schedule>"));
}

TEST_F(Configurations, ExtremeSettingsNeverBecomeSmallOnes) {
  // Each row starts from the values the row before it left, so their order matters: 'nan' keeps
  // the earlier 2'000'000'000. Cut to 32 bits, 4294967297 and -4294967295 would both turn into an
  // age of 1.
  const std::vector<std::tuple<std::string, std::uint32_t, std::uint64_t>> cases = {
      {"MaximumLogAge='x' MinimumFreeBytes='-5'", 30, 104857600},
      {"MaximumLogAge='0' MinimumFreeBytes='2e9'", 0, 2'000'000'000},
      {"MaximumLogAge='-1' MinimumFreeBytes='nan'", UINT32_MAX, 2'000'000'000},
      {"MaximumLogAge='4294967297' MinimumFreeBytes='1e300'", INT32_MAX, UINT64_MAX},
      {"MaximumLogAge='-4294967295' MinimumFreeBytes='0'", INT32_MAX, UINT64_MAX},
  };
  for (const auto& [attributes, age, bytes] : cases) {
    Configure(Delta("", attributes));
    Restart();
    EXPECT_THAT(Linkages->GetSettings().Retention(), FieldsAre(age, bytes)) << attributes;
  }
}

TEST_F(Configurations, EachDamagedFileIsKeptBeforeTheDefaultsAreWritten) {
  std::int64_t number = Sunday;  // The clock stands still.
  // The second text is well-formed, but its root is spelled in lower case, which counts as damage
  // too.
  for (const std::string damaged : {"<hxRoot><Eve", "<hxroot><Events/></hxroot>"}) {
    WriteFile("quillon.xml", damaged);
    Restart();
    // The suffix is the current time, and since the first round has taken that name, the second
    // must move on to the next number.
    const std::string kept = Fill("quillon.xml.{}", number++);
    EXPECT_EQ(ReadFile(kept), damaged);
    EXPECT_THAT(LogOf(Host, 75), ElementsAre(HasSubstr(kept)));
    EXPECT_THAT(ReadFile("quillon.xml"), HasSubstr("MaximumLogAge"));
  }
}

}  // namespace
}  // namespace test
