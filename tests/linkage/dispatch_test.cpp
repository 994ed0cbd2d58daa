/*
 * Feeds alarms to configured events and checks which of them begin or end, and what is sent,
 * logged or queued as a result. An alarm first updates its source, then the groups that contain
 * it, and the events that change yield their commands before one message with the states of all
 * events and groups. Alarm returns the texts sent for that one message, and an empty result means
 * that nothing changed.
 */
#include "linkage/linkage_test.h"

namespace test {
namespace {

using Dispatch = LinkageTest;

// Builds the group part of a states message. The milliseconds are fixed at 0, so it fits alarms at
// whole seconds only.
std::string GroupState(int id, bool alarm, std::int64_t time) {
  return Fill("<SourceGroup ID='{}' Alarm='{}' Time='{}' Milliseconds='0'/>", id, alarm, time);
}

TEST_F(Dispatch, AnAlarmThatChangesNothingSendsNothing) {
  Configure(Delta(Event("Log='1'", Door(1), Relay(5))));
  const std::string on = DoorAlarm(1, true, Sunday);
  // In turn: an all-clear for a door that is already off, a door without an event, XML that lacks
  // its last character, and a valid alarm below a foreign root.
  for (const std::string& ignored : {DoorAlarm(1, false, Sunday), DoorAlarm(2, true, Sunday),
                                     on.substr(0, on.size() - 1), "<other>" + on + "</other>"}) {
    EXPECT_THAT(Alarm(ignored), IsEmpty());
  }
  EXPECT_THAT(Alarm(on), ElementsAre(RelayCommand(5, true, Sunday, 1), States({1})));
  EXPECT_THAT(Alarm(on), IsEmpty());
  // Logged covers the latest message, so the begin caused by the first alarm no longer shows here.
  EXPECT_THAT(Logged(), IsEmpty());
}

TEST_F(Dispatch, TheAlarmsOwnLocalHourDecidesAndNeverBlocksTurningOff) {
  // In POSIX notation EAST-2 is two hours ahead of UTC. Sunday + 10 hours is thus local hour 12
  // and outside the schedule, + 8 hours is hour 10 and turns the event on, and + 9 hours is hour
  // 11, where it may still turn off.
  UseTimeZone("EAST-2");
  Configure(Delta(Event("", Door(1), "", Hours(10, 10))));
  EXPECT_THAT(Alarm(DoorAlarm(1, true, Sunday + 10 * Hour)), IsEmpty());
  EXPECT_THAT(Alarm(DoorAlarm(1, true, Sunday + 8 * Hour)), ElementsAre(States({1})));
  EXPECT_THAT(Alarm(DoorAlarm(1, false, Sunday + 9 * Hour)), ElementsAre(States({0})));
}

TEST_F(Dispatch, ALevelEventIsOnWhileAnyInstanceIs) {
  const std::string notify = "<Notify ID='7'><Profiles><smtp ID='2'/></Profiles></Notify>";
  Configure(Delta(Event("", "<Storage/>", notify) + Event("", "<Archives/>", notify)));
  const auto disk = [&](const char* name, bool on) {
    return Alarm(Root(Fill("<Storage><Disk Name='{}' Message='' Alarm='{}' Time='9'/></Storage>", name, on)));
  };
  EXPECT_THAT(disk("a", true), ElementsAre(HasSubstr("Alarm='1'"), States({1, 0})));
  // Disk b adds nothing while a is on, and the all-clear of a stays silent because b still holds
  // the event on.
  EXPECT_THAT(disk("b", true), IsEmpty());
  EXPECT_THAT(disk("a", false), IsEmpty());
  // The all-clear of a disk is notified as an alarm, that of an archive is not.
  EXPECT_THAT(disk("b", false), ElementsAre(HasSubstr("Alarm='1'"), States({0, 0})));
  Alarm(Root("<Archives><Archive ID='a' Status='-1' Time='9'/></Archives>"));
  EXPECT_THAT(Alarm(Root("<Archives><Archive ID='a' Status='0' Time='9'/></Archives>")),
              ElementsAre(HasSubstr("Alarm='0'"), States({0, 0})));
}

TEST_F(Dispatch, TheHealthOfOneControllerIsNotThatOfAnother) {
  const auto health = [](int controller, const std::string& attributes = "") {
    return Fill("<AccessDevices ID='7'><Device Number='{}'><Health {}/></Device></AccessDevices>", controller,
                attributes);
  };
  // Events 1 and 2 watch one controller each, and event 3 watches controller 2 through a group, so
  // a fault there must begin 2 and 3 but leave 1 alone.
  Configure(Delta(Event("Log='1'", health(1)) + Event("Log='1'", health(2)) + GroupOf(1, true, {health(2)}) +
                  Event("Log='1'", Group(1))));
  const auto report = [&](int controller, const char* part, bool fault) {
    Alarm(Root(health(controller, Fill("NativeId='{}' Alarm='{}' Time='{}'", part, fault, Sunday))));
    return Logged();
  };
  EXPECT_THAT(report(1, "battery", true), ElementsAre("begin 1 at 0"));
  EXPECT_THAT(report(2, "tamper", false), IsEmpty());
  EXPECT_THAT(report(2, "tamper", true), ElementsAre("begin 2 at 0", "begin 3 at 0"));
  EXPECT_THAT(report(2, "tamper", true), IsEmpty());
  EXPECT_THAT(report(1, "battery", false), ElementsAre("end 1 at 0"));
  EXPECT_THAT(report(2, "tamper", false), ElementsAre("end 2 at 0", "end 3 at 0"));
}

TEST_F(Dispatch, GroupsCombineTheirMembersAndEventsFireInConfigurationOrder) {
  // Group 1 is on while any member is, group 2 while all of them are. Door 1 alone satisfies both,
  // because the inverted door 2 counts as on while that door is off.
  Configure(Delta(GroupOf(1, true, {Door(1), Door(2)}) + GroupOf(2, false, {Door(1), Inverted(Door(2))}) +
                  Event("Log='1'", Group(2)) + Event("Log='1'", Door(1)) + Event("Log='1'", Group(1))));
  Restart();
  Alarm(DoorAlarm(1, true, Sunday + 1));
  EXPECT_THAT(Logged(), ElementsAre("begin 1 at 1", "begin 2 at 1", "begin 3 at 1"));
  // Door 2 breaks group 2 and so ends event 1. Group 1 was on already and keeps its time of Sunday
  // + 1.
  EXPECT_THAT(Alarm(DoorAlarm(2, true, Sunday + 2)),
              ElementsAre(States({0, 1, 1}, GroupState(1, true, Sunday + 1) + GroupState(2, false, Sunday + 2))));
  Alarm(DoorAlarm(1, false, Sunday + 3));
  EXPECT_THAT(Logged(), ElementsAre("end 2 at 3"));
  Alarm(DoorAlarm(2, false, Sunday + 4));
  EXPECT_THAT(Logged(), ElementsAre("end 3 at 4"));
}

TEST_F(Dispatch, AGroupsEventChangesOnlyInScheduledHours) {
  Configure(Delta(GroupOf(1, true, {Door(1)}) + Event("", Group(1), "", Hours(0, 0))));
  EXPECT_THAT(Alarm(DoorAlarm(1, true, Sunday)), SizeIs(1));
  // This is hour 1, outside the schedule. An event tied directly to a door would still turn off
  // here, but one tied to a group does not.
  EXPECT_THAT(Alarm(DoorAlarm(1, false, Sunday + Hour)), IsEmpty());
}

TEST_F(Dispatch, OpeningTurnsOnGroupsThatAreInAlarmAndQueuesNoWebhook) {
  EXPECT_THAT(Open(), IsEmpty());
  // A group that needs all of its members is on when it has none, so it is in alarm from the
  // start. The third event stays off because hour 0 is outside its schedule.
  Configure(Delta(GroupOf(1, false, {}) + Event("Log='1'", Group(1), Relay(5)) +
                  Event("", Group(1), Webhook("t", "r")) + Event("", Group(1), "", Hours(5, 6))));
  Restart();
  const std::string states = States({1, 1, 0}, GroupState(1, true, Sunday));
  EXPECT_THAT(Open(), ElementsAre(RelayCommand(5, true, Sunday, 1), states));
  EXPECT_THAT(Logged(), ElementsAre("begin 1 at 0"));
  EXPECT_THAT(Output.WebhookEvents, IsEmpty());
  // The events are on by now, so opening again repeats the states but not the relay command.
  EXPECT_THAT(Open(), ElementsAre(states));
}

TEST_F(Dispatch, AStoredMemberIsOffWhateverItsChainSays) {
  // The Alarm and Connected values only belong to the stored form of the member. If they were read
  // as its state, the group would be on and relay 5 would be commanded at opening.
  Configure(Delta(GroupOf(1, true,
                          {"<AccessDevices ID='7'><Device Number='2' Connected='1'><Input ID='3' Alarm='1'/>"
                           "</Device></AccessDevices>"}) +
                  Event("", Group(1), Relay(5))));
  Restart();
  EXPECT_THAT(Open(), IsEmpty());
}

TEST_F(Dispatch, MetadataTravelsWithALoggedChangeOrElseAlone) {
  Configure(Delta(Event("Log='1'", Rule(1))));
  Alarm(RuleAlarm(1, true, Sunday, Pair("k", "v")));
  EXPECT_THAT(Output.PendingActions.at(0).Metadata.Items, ElementsAre(FieldsAre(0, 0, "k", "v")));
  EXPECT_THAT(Output.MetadataEvents, IsEmpty());

  // The rule is on already, so no change is logged that could carry the new pair, and it becomes
  // an event of its own with the alarm's time and source.
  Alarm(RuleAlarm(1, true, Sunday + 1, Pair("k", "w")));
  EXPECT_THAT(Output.MetadataEvents, ElementsAre(FieldsAre(Sunday + 1, 0, SizeIs(1), SourceKey{196608, 1, 2, 1})));
}

}  // namespace
}  // namespace test
