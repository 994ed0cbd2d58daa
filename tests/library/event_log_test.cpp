#include "library/library_test.h"

namespace test {
namespace {

using EventLog = LibraryTest;

const std::string Times = "SELECT SrcInputNumber, BeginTimestamp, EndTimestamp FROM LoggedSources";

TEST_F(EventLog, AnEventIsOneRowWithItsActionAndItsMetadata) {
  WriteConfiguration(Event("ID='1' Log='1' PreAlarm='4' PostAlarm='6'", Rule(9), Relay(5)) +
                     Event("ID='2' Log='1'", Door(3)) + Event("ID='3'", Door(4), Relay(5)));
  Start();
  Host.Alarm(RuleAlarm(9, true, 100, Pair("a", "1") + Pair("b", "2")));
  Host.Alarm(RuleAlarm(9, true, 101, Pair("c", "3")));
  Host.Alarm(RuleAlarm(9, false, 102, Pair("d", "4")));
  Host.Alarm(DoorAlarm(3, true, 103, 7));
  Host.Alarm(DoorAlarm(3, false, 104, 8));
  Host.Alarm(DoorAlarm(4, true, 105));
  Finish();
  EXPECT_THAT(Query("SELECT * FROM LoggedSources"),
              ElementsAre("1||100|0|102|0|1|18|196608|1|2|9", "2||103|7|104|8|0|3|65536|1|3|0"));
  EXPECT_THAT(Query("SELECT * FROM LoggedActions"), ElementsAre("1|4|6|768|65536|1|5|0"));
  EXPECT_THAT(Query("SELECT * FROM MetadataEvent"),
              ElementsAre("1|1|100|0|-1878851326", "2|0|101|0|-1878851326", "3|1|102|0|-1878851326"));
  EXPECT_THAT(Query("SELECT * FROM Metadata"), ElementsAre("1|a|1", "1|b|2", "2|c|3", "3|d|4"));
}

TEST_F(EventLog, AFailingMessageLosesOnlyItsOwnRows) {
  WriteConfiguration(LoggedDoors(4) + Event("ID='5' Log='1'", Rule(1)));
  Database().CreateSchema();
  Query(
      "CREATE TRIGGER a BEFORE INSERT ON LoggedActions WHEN new.TgtInputNumber=2 BEGIN SELECT RAISE(ABORT, 'no'); END;"
      "CREATE TRIGGER b AFTER INSERT ON LoggedActions WHEN new.TgtInputNumber=3 BEGIN "
      "DELETE FROM LoggedSources WHERE LogID=new.SrcLogID; END;"
      "CREATE TRIGGER c BEFORE INSERT ON Metadata WHEN new.Metaname='bad' BEGIN SELECT RAISE(ABORT, 'no'); END");
  Start();
  const Database blocker;  // Everything below lands in one batch.
  blocker.Run("BEGIN IMMEDIATE");
  for (const bool on : {true, false}) {
    for (int door = 1; door <= 4; ++door) Host.Alarm(DoorAlarm(door, on, (on ? 10 : 20) + door));
  }
  Host.Alarm(RuleAlarm(1, true, 30, Pair("bad", "1")));
  Host.Alarm(RuleAlarm(1, true, 31, Pair("good", "1") + Pair("bad", "1")));
  WaitForPump();
  Received.Clear();
  blocker.Run("COMMIT");
  EXPECT_TRUE(Received.WaitFor("a metadata"));
  EXPECT_THAT(LogOf(Received), Contains(StartsWith("75 Error")).Times(3));
  EXPECT_THAT(LogOf(Received), IsSupersetOf({"75 Error: Failed to create a log target. Continuing.",
                                             "75 Error: Failed to close a log source. Continuing.",
                                             "75 Error: Failed to create a metadata. Continuing."}));
  Finish();
  EXPECT_THAT(Query(Times), ElementsAre("1|11|21", "4|14|24", "2|30|"));
  EXPECT_THAT(Query("SELECT * FROM Metadata; SELECT Timestamp FROM MetadataEvent"), ElementsAre("30"));
}

TEST_F(EventLog, WhenSqliteDropsTheTransactionNoEndLandsInAnotherRow) {
  WriteConfiguration(LoggedDoors(4));
  Database().CreateSchema();
  Query(
      "CREATE TRIGGER a BEFORE INSERT ON LoggedActions WHEN new.TgtInputNumber=3 BEGIN SELECT RAISE(ROLLBACK, 'no'); "
      "END");
  Start();
  Host.Alarm(DoorAlarm(1, true, 11));
  ASSERT_TRUE(Becomes("SELECT count(*) FROM LoggedSources", 1));
  const Database blocker;  // Everything below lands in one batch.
  blocker.Run("BEGIN IMMEDIATE");
  for (int door = 2; door <= 4; ++door) Host.Alarm(DoorAlarm(door, true, 10 + door));
  for (int door = 1; door <= 3; ++door) Host.Alarm(DoorAlarm(door, false, 20 + door));
  WaitForPump();
  blocker.Run("COMMIT");
  Finish();
  EXPECT_THAT(Query(Times), ElementsAre("1|11|21", "4|14|"));
  EXPECT_EQ(Received.Count("the active transaction was rolled back"), 1);
}

TEST_F(EventLog, ALockDelaysRowsWhileTheQueueHasRoomAndNeverStopsTheCommands) {
  WriteConfiguration(LoggedDoors(2));
  Start();
  const Database blocker;
  const std::string waiting = "75 The event database is locked by another program. Waiting.";
  blocker.Run("BEGIN IMMEDIATE");
  for (int count = 0; count < 12'000; ++count) Host.Alarm(DoorAlarm(1, count % 2 == 0, Now));
  ASSERT_TRUE(Received.WaitFor("<Output Number=\"1\" Time", 12'000));
  EXPECT_THAT(LogOf(Received, 50),
              ElementsAre(waiting, "75 Failed database operation: beginning a transaction - database is locked.",
                          "75 Error: Failed to create a log source. Continuing."));

  blocker.Run("COMMIT");
  Host.Alarm(DoorAlarm(2, true, 10));
  ASSERT_TRUE(Becomes("SELECT count(*) FROM LoggedSources WHERE SrcInputNumber=2", 1));
  EXPECT_EQ(Received.Count("The event database is free again."), 1);

  Received.Clear();
  blocker.Run("BEGIN IMMEDIATE");
  Host.Alarm(DoorAlarm(2, false, 11));
  ASSERT_TRUE(Received.WaitFor("Waiting."));
  blocker.Run("COMMIT");
  EXPECT_TRUE(Becomes("SELECT count(*) FROM LoggedSources WHERE EndTimestamp=11", 1));
  EXPECT_THAT(LogOf(Received, 50), ElementsAre(waiting));
}

TEST_F(EventLog, CloseDoesNotWaitForALockThatIsNeverReleased) {
  WriteConfiguration(LoggedDoors(1));
  Start();
  const Database blocker;
  blocker.Run("BEGIN IMMEDIATE");
  for (int count = 0; count < 1000; ++count) Host.Alarm(DoorAlarm(1, count % 2 == 0, Now));
  Finish();
  EXPECT_THAT(LogOf(Received), Contains("75 Failed database operation: beginning a transaction - database is locked."));
}

}  // namespace
}  // namespace test
