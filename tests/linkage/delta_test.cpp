/*
 * Sends configuration deltas to a running plugin and checks how they add, change and delete
 * events, groups and profiles. Configure returns the texts that answer an update, while the echoed
 * configuration is read from its own channel. Logged lists the begins and ends of events that have
 * Log='1', timed in seconds after Sunday, where the test clock stands.
 */
#include "linkage/linkage_test.h"

namespace test {
namespace {

class Deltas : public LinkageTest {
 protected:
  // The answer covers this update alone: the same group sent twice has to give true and then
  // false.
  bool IsEchoed(const std::string& update) {
    Configure(update);
    return !Host.Texts(Channel::Configuration).empty();
  }
};

TEST_F(Deltas, AnAddedEventWhoseSourceIsOnFiresAfterTheConfigurationAndTheStates) {
  // The door goes on before any event exists, so the new events find their source on. The relay is
  // commanded with the present time, Sunday, and not with the alarm's time 50 seconds earlier.
  Alarm(DoorAlarm(1, true, Sunday - 50));
  const Texts sent = Configure(Delta(Event("Log='1'", Door(1), Relay(5)) + Event("", Door(1), Webhook("t", "r"))));
  EXPECT_EQ(Host.Messages().at(0).Via, Channel::Configuration);
  EXPECT_THAT(sent, ElementsAre(States({1, 1}), RelayCommand(5, true, Sunday, 1)));
  EXPECT_THAT(Logged(), ElementsAre("begin 1 at 0"));
  EXPECT_THAT(Output.WebhookEvents, IsEmpty());
}

TEST_F(Deltas, AnEventThatIsOnEndsWithItsOldTargetAndBeginsWithItsNewOne) {
  Configure(Delta(Event("Log='1' PostAlarm='9'", Door(1), Relay(5))));
  Alarm(DoorAlarm(1, true, Sunday));
  // Both commands share one message. Relay 5 goes off at Sunday + 9 because the old event's
  // PostAlarm still applies to its end, and relay 6 goes on at Sunday.
  EXPECT_THAT(Configure(Delta(Event("ID='1' Log='1'", Door(1), Relay(6)))).at(1),
              HasSubstr(Fill("<Trigger><Output Number='5' Time='{}' Milliseconds='0' Action='1' Alarm='0'/>"
                             "<Output Number='6' Time='{}' Milliseconds='0' Action='1' Alarm='1'/></Trigger>",
                             Sunday + 9, Sunday)));
  EXPECT_THAT(Logged(), ElementsAre("end 1 at 0", "begin 1 at 0"));

  // An update with just a schedule keeps the source, the relay and the Log setting, as the delete
  // below shows. The event also stays on, though the present hour 0 lies outside 5 to 6.
  EXPECT_THAT(Configure(Delta(Event("ID='1'", "", "", Hours(5, 6)))), ElementsAre(States({1})));

  EXPECT_THAT(Configure(Delta("<Event ID='1' Delete='1'/>")),
              ElementsAre("<Events ID='655360'/>", RelayCommand(6, false, Sunday, 1)));
  EXPECT_THAT(Logged(), ElementsAre("end 1 at 0"));
}

TEST_F(Deltas, AnEventFollowsItsNewSourceOnly) {
  Configure(Delta(Event("", Door(1))));
  Configure(Delta(Event("ID='1'", Door(2))));
  EXPECT_THAT(Alarm(DoorAlarm(1, true, Sunday)), IsEmpty());
  EXPECT_THAT(Alarm(DoorAlarm(2, true, Sunday)), ElementsAre(States({1})));
}

TEST_F(Deltas, AnAssociationAcceptsOnlyItsTimingFromOthers) {
  Configure(Delta(Event("AssociationGUID='g'", Door(1), Relay(5))));
  // None of these four carries the GUID. The first names no timing, the second brings a schedule
  // and the third deletes, so each is refused with its own log line. The fourth has a PostAlarm
  // and is accepted, but its door, relay and schedule are dropped.
  Configure(Delta(Event("ID='1'", Door(2)) + Event("ID='1'", "", "", Hours(1, 2)) + "<Event ID='1' Delete='1'/>" +
                  Event("ID='1' PostAlarm='9'", Door(2), Relay(6), Hours(1, 2))));
  EXPECT_THAT(
      LogOf(Host),
      ElementsAre(
          "50 Event Id=1 is an association, only pre- and post-alarm changes allowed: config update will be ignored",
          "50 Event Id=1 is an association: config update will be ignored",
          "50 Event Id=1 is an association: delete will be ignored"));
  EXPECT_THAT(Configuration(),
              HasSubstr(Event("ID='1' Threshold='0' PreAlarm='0' PostAlarm='9' Log='0' AssociationGUID='g'", Door(1),
                              Relay(5))));
  // The matching GUID is what lets this delete through.
  Configure(Delta("<Event ID='1' Delete='1' AssociationGUID='g'/>"));
  EXPECT_THAT(Configuration(), Not(HasSubstr("<Event ")));
}

TEST_F(Deltas, ReplacingAGroupRestartsItsEventsAndDeletingItLeavesThem) {
  Configure(Delta(GroupOf(1, true, {Door(1)}) + Event("Log='1'", Group(1))));
  Alarm(DoorAlarm(1, true, Sunday - 5));
  EXPECT_THAT(Configure(Delta(GroupOf(1, true, {Door(1), Door(2)}))).at(0),
              HasSubstr(Fill("Alarm='1' Time='{}'", Sunday - 5)));
  EXPECT_THAT(Logged(), ElementsAre("end 1 at 0", "begin 1 at 0"));
  // Delete works by being present, so even the value 0 removes the group. Its event stays on and
  // no longer follows door 1.
  EXPECT_THAT(Configure(Delta("<SourceGroup ID='1' Delete='0'/>")), ElementsAre(States({1})));
  EXPECT_THAT(Alarm(DoorAlarm(1, false, Sunday)), IsEmpty());
}

TEST_F(Deltas, EveryDeltaIsEchoedUnlessItOnlyRepeatsGroups) {
  const std::string same = GroupOf(1, true, {Door(1)});
  EXPECT_TRUE(IsEchoed(Delta(same)));
  EXPECT_FALSE(IsEchoed(Delta(same)));
  // Group 9 does not exist, so deleting it changes nothing and brings no echo. Deleting the
  // unknown event 77 below is echoed all the same.
  EXPECT_FALSE(IsEchoed(Delta(same + "<SourceGroup ID='9' Delete='1'/>")));
  EXPECT_TRUE(IsEchoed(Delta("")));
  EXPECT_TRUE(IsEchoed(Delta(same + GroupOf(2, true, {}))));
  EXPECT_TRUE(IsEchoed(Delta(same + GroupOf(2, false, {}))));
  EXPECT_TRUE(IsEchoed(Delta(same + "<SourceGroup ID='2' Delete='1'/>")));
  EXPECT_TRUE(IsEchoed(Delta(same + "<Event ID='77' Delete='1'/>")));
  EXPECT_TRUE(IsEchoed(Delta(same, "MaximumLogAge='30'")));
}

TEST_F(Deltas, WhatIsNoDeltaForThisPluginChangesOnlyTheWebhooks) {
  const std::string event = Event("", Door(1));
  // The first update is no delta and is ignored whole. The second addresses Events ID 1 instead of
  // 655360, so its event is passed over, but Webhooks stands outside Events and still applies.
  EXPECT_FALSE(IsEchoed("<hxRoot Delta='0'><Events ID='655360'>" + event + "</Events></hxRoot>"));
  EXPECT_TRUE(
      IsEchoed("<hxRoot Delta='1'><Events ID='1'>" + event + "</Events><Webhooks SendIntervalSec='9'/></hxRoot>"));
  EXPECT_THAT(Configuration(), AllOf(Not(HasSubstr("<Event ")), HasSubstr("SendIntervalSec='9'")));
}

TEST_F(Deltas, UnusableEventsAreSkippedWithTheirReason) {
  // Event 7 has no source and the next one has a schedule without entries. Each failure skips just
  // its own event, so the third still arrives and is the single entry in the states.
  EXPECT_THAT(Configure(Delta("<Event ID='7'/>" + Event("", Door(1), "", "<Schedule/>") + Event("", Door(2)))),
              ElementsAre(States({0})));
  EXPECT_THAT(LogOf(Host),
              ElementsAre("75 Event source not recognized.", "25 Skipping XML for individual event linkage.",
                          "75 Event update missing schedule.", "25 Skipping XML for individual event linkage."));
}

TEST_F(Deltas, ProfilesAreReplacedAndDeletedByName) {
  Configure(
      Delta("<Profile Name='a'><To>x</To></Profile><Profile Name='b'><To>y</To></Profile><Profile><To/></Profile>"));
  Restart();
  // A profile without children deletes the stored one of that name. The nameless profile sent
  // earlier was not kept at all.
  Configure(Delta("<Profile Name='a'><To>z</To></Profile><Profile Name='b'/>"));
  EXPECT_THAT(Configuration(), HasSubstr("AnalyzeVideo='1'><Profile Name='a'><To>z</To></Profile></Events>"));
}

}  // namespace
}  // namespace test
