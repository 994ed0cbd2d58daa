#include "linkage/linkage_test.h"

namespace test {
namespace {

class Thresholds : public LinkageTest {
 protected:
  Thresholds() {
    Clock.Tick = 0xFFFFFFFF - 2000;  // Every wait crosses the wrap of the tick.
    Configure(Delta(Event("Threshold='5' Log='1'", Door(1), Relay(5))));
  }
};

TEST_F(Thresholds, AnEventFiresWhenItsSourceHasLastedWithTheAlarmsOwnTime) {
  EXPECT_EQ(SleepMs(), -1);
  EXPECT_THAT(Alarm(DoorAlarm(1, true, Sunday, 250)), IsEmpty());
  EXPECT_EQ(SleepMs(), 5000);
  EXPECT_THAT(WakeAfter(4999), IsEmpty());
  Alarm(DoorAlarm(1, true, Sunday + 4));
  EXPECT_EQ(SleepMs(), 1);
  EXPECT_THAT(WakeAfter(1), ElementsAre(RelayCommand(5, true, Sunday, 1, 250), States({1})));
  EXPECT_THAT(Logged(), ElementsAre("begin 1 at 0"));
  EXPECT_EQ(SleepMs(), -1);
}

TEST_F(Thresholds, AWaitKeepsTheMetadataAndQueuesTheWebhook) {
  Configure(Delta(Event("ID='1' Log='1'", Rule(1), Webhook("t", "r"))));
  Alarm(RuleAlarm(1, true, Sunday, Pair("k", "v")));
  WakeAfter(5000);
  EXPECT_THAT(Output.PendingActions.at(0).Metadata.Items, SizeIs(1));
  EXPECT_THAT(Output.WebhookEvents, SizeIs(1));
}

TEST_F(Thresholds, ASourceThatGoesOffEndsTheWait) {
  Alarm(DoorAlarm(1, true, Sunday));
  WakeAfter(3000);
  EXPECT_THAT(Alarm(DoorAlarm(1, false, Sunday + 3)), IsEmpty());
  Alarm(DoorAlarm(1, true, Sunday + 3));
  EXPECT_EQ(SleepMs(), 5000);
}

TEST_F(Thresholds, AWaitThatIsOverWakesThePumpAtOnce) {
  Alarm(DoorAlarm(2, true, Sunday));
  Clock.Tick += 60'000;
  Configure(Delta(Event("Threshold='5' Log='1'", Door(2))));
  EXPECT_EQ(SleepMs(), 0);
  WakeAfter(0);
  EXPECT_THAT(Logged(), ElementsAre("begin 2 at 0"));
}

TEST_F(Thresholds, AWaitThatItsScheduleHoldsBackStaysWithoutWakingThePump) {
  Configure(Delta(Event("ID='1'", "", "", Hours(0, 0))));
  Alarm(DoorAlarm(1, true, Sunday + Hour - 2));
  Clock.Seconds = Sunday + Hour + 3;
  EXPECT_THAT(WakeAfter(5000), IsEmpty());
  EXPECT_EQ(SleepMs(), -1);
  Clock.Seconds = Sunday + 168 * Hour;
  EXPECT_THAT(WakeAfter(1), SizeIs(2));
}

TEST_F(Thresholds, AWaitActsOnTheEventAsItIsConfiguredAtItsEnd) {
  Alarm(DoorAlarm(1, true, Sunday));
  WakeAfter(1000);
  Configure(Delta(Event("ID='1' Threshold='7'", Door(1), Relay(6))));
  EXPECT_THAT(WakeAfter(5999), IsEmpty());
  EXPECT_THAT(WakeAfter(1), ElementsAre(RelayCommand(6, true, Sunday, 1), States({1})));
}

TEST_F(Thresholds, AWaitDoesNotOutliveItsEventItsThresholdOrItsSource) {
  for (const std::string& change :
       Texts{Event("ID='1' Threshold='0'", Door(1)), Event("ID='1'", Door(2)), "<Event ID='1' Delete='1'/>"}) {
    Configure(Delta(Event("ID='1' Threshold='5'", Door(1))));
    Alarm(DoorAlarm(1, false, Sunday));
    Alarm(DoorAlarm(1, true, Sunday));
    WakeAfter(4000);
    Alarm(DoorAlarm(2, true, Sunday + 4));
    Configure(Delta(change));
    EXPECT_THAT(WakeAfter(1000), IsEmpty()) << change;
    Alarm(DoorAlarm(2, false, Sunday + 5));
  }
}

TEST_F(Thresholds, AWaitEndsWhenItsGroupGoesOffEvenOutsideTheSchedule) {
  Configure(Delta(GroupOf(1, true, {Door(2), Door(3)}) + Event("Threshold='60' Log='1'", Group(1), "", Hours(0, 0))));
  Alarm(DoorAlarm(2, true, Sunday + Hour - 30));
  Alarm(DoorAlarm(3, false, Sunday + Hour));
  EXPECT_EQ(SleepMs(), 60'000);
  Alarm(DoorAlarm(2, false, Sunday + Hour + 10));
  EXPECT_EQ(SleepMs(), -1);

  Clock.Seconds = Sunday + 168 * Hour;
  WakeAfter(100'000);
  Alarm(DoorAlarm(2, true, Clock.Seconds));
  EXPECT_THAT(WakeAfter(59'999), IsEmpty());
  WakeAfter(1);
  EXPECT_THAT(Logged(), ElementsAre(Fill("begin 2 at {}", 168 * Hour)));
}

TEST_F(Thresholds, AGroupThatIsDeletedAndAddedAgainBeginsItsWaitsAnew) {
  const std::string group = GroupOf(1, true, {Door(2)});
  Configure(Delta(group + Event("Threshold='60'", Group(1))));
  Alarm(DoorAlarm(2, true, Sunday));
  Configure(Delta("<SourceGroup ID='1' Delete='1'/>"));
  WakeAfter(100'000);
  Configure(Delta(group));
  EXPECT_EQ(SleepMs(), 60'000);
}

TEST_F(Thresholds, HugeThresholdsAreWaitedOutInFull) {
  Configure(
      Delta(Event("ID='1' Threshold='4294968' Log='1'", Door(1)) + Event("Threshold='4294967297' Log='1'", Door(1))));
  Alarm(DoorAlarm(1, true, Sunday));
  std::int64_t waited = 0;
  while (Logged().empty()) {
    waited += SleepMs();
    WakeAfter(static_cast<std::uint32_t>(SleepMs()));
  }
  EXPECT_EQ(waited, 4'294'968'000);
  EXPECT_THAT(Logged(), ElementsAre("begin 1 at 0"));
}

}  // namespace
}  // namespace test
