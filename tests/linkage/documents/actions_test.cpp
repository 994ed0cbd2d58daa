/*
 * Checks the command that each kind of action produces when its event turns on and off. The plain
 * actions come from a table: each is configured as the action of event 1, read back from the file
 * after a restart, and fired by door 1, so storing and sending are covered together. Exports,
 * webhooks, merged commands and notifications of groups behave differently and have their own
 * tests.
 */
#include "linkage/linkage_test.h"

namespace test {
namespace {

// In a command, the {} stand for the time's attributes and for the on/off value.
struct ActionCase {
  std::string Outer;  // the chain around both, with {} for the innermost element
  std::string Configured;
  std::string Command;
  // Seconds in the command for an alarm at 1000, which is 990 where the PreAlarm of 10 is
  // subtracted.
  int OnTime;
  // Seconds in the command for an all-clear at 2000, which is 2020 where the PostAlarm of 20 is
  // added.
  int OffTime;
};

// clang-format off
std::vector<ActionCase> EveryPlainAction() {
  // Filling a chain with text that itself holds {} leaves that inner {} open, so the chain can
  // later take either the configured element or the command.
  const std::string device = "<Devices ID='7'><Device Number='2'>{}</Device></Devices>";
  const std::string camera = "<Devices ID='327680'><Device Number='2'><Video>{}</Video></Device></Devices>";
  // Recording, archiving and analyzing start early, at 990, while triggers, PTZ, display and
  // notifications wait for the alarm at 1000. A notification also ignores the PostAlarm and ends
  // at 2000. It names its source door by one number: 65536 + 1 * 256 + 1 = 65793.
  return {
      {Fill(device, "<Video>{}</Video>"), "<Input Number='3' Context='0'/>",
       "<Input Number='3' Context='0' {} Record='{}'/>", 990, 2020},
      {Fill(device, "<Context Number='4'><Video>{}</Video></Context>"), "<Input Number='3'/>",
       "<Input Number='3' {} Record='{}'/>", 990, 2020},
      {Fill(device, "<Audio>{}</Audio>"), "<Input Number='3'/>", "<Input Number='3' {} Record='{}'/>", 990, 2020},
      {Fill(device, "<Trigger>{}</Trigger>"), "<Output Number='3'/>", "<Output Number='3' {} Alarm='{}'/>", 1000, 2020},
      {"<PTZ ID='196608'>" + camera + "</PTZ>", "<Input Number='3' Opcode='200' Parm='20'/>",
       "<Input Number='3' Opcode='200' Parm='20' {} Alarm='{}'/>", 1000, 2020},
      {Fill(device, "<Video><Output Number='4'>{}</Output></Video>"), "<Input Number='3'/>",
       "<Input Number='3' {} Display='{}'/>", 1000, 2020},
      {"<Notify ID='7'><Profiles>{}</Profiles></Notify>", "<smtp ID='2'/>",
       "<Profile ID='2' {} Alarm='{}'><EventSource ID='65793' Type='3'/></Profile>", 1000, 2000},
      {"<Archives ID='7'>{}</Archives>", "<Archive ID='2'/>", "<Archive ID='2' {} Archive='{}'/>", 990, 2020},
      {"<Archives ID='7'>{}</Archives>", "<Archive ID='2' UntilDone='1'/>",
       "<Archive ID='2' {} Archive='{}' UntilDone='1'/>", 990, 2020},
      {"<AccessDevices ID='7'><Device Number='2'>{}</Device></AccessDevices>", "<Output ID='3'/>",
       "<Output ID='3' {} Alarm='{}'/>", 1000, 2020},
      {"<Analyze ID='196608'>" + camera + "</Analyze>", "<Input Number='3'/>", "<Input Number='3' {} Analyze='{}'/>",
       990, 2020},
  };
}
// clang-format on

class Actions : public LinkageTest {
 protected:
  // Makes it the action of the only event, and reads the configuration back from its file.
  void Use(const std::string& action) {
    // The ID makes this an update of the event from SetUp, so there is one event and its commands
    // carry Action='1'.
    Configure(Delta(Event("ID='1' PreAlarm='10' PostAlarm='20'", Door(1), action)));
    Restart();
    EXPECT_THAT(Configuration(), HasSubstr("<Action>" + action + "</Action>"));
  }

  // Creates event 1, which the tests then replace by its ID.
  void SetUp() override { Configure(Delta(Event("", Door(1)))); }
};

TEST_F(Actions, EachSurvivesARestartAndYieldsItsExactCommand) {
  for (const ActionCase& action : EveryPlainAction()) {
    Use(Fill(action.Outer, action.Configured));
    const auto command = [&](int time, bool on) {
      // The inner Fill puts the time and the on/off value into the command, and the outer one sets
      // the result into its chain.
      return Fill(action.Outer, Fill(action.Command, Fill("Time='{}' Milliseconds='250' Action='1'", time), on));
    };
    EXPECT_THAT(Alarm(DoorAlarm(1, true, 1000, 250)), ElementsAre(command(action.OnTime, true), States({1})));
    // The all-clear also leaves the event off, so the next action in the table can see it begin
    // again.
    EXPECT_THAT(Alarm(DoorAlarm(1, false, 2000, 250)), ElementsAre(command(action.OffTime, false), States({0})));
  }
}

TEST_F(Actions, AnExportIsCommandedOnlyWhenItTurnsOn) {
  Use("<Export ID='7'><Profile ID='2'/></Export>");
  // The time stays 1000 although the event has a PreAlarm of 10.
  EXPECT_EQ(Alarm(DoorAlarm(1, true, 1000)).at(0),
            "<Export ID='7'><Profile ID='2' Time='1000' Milliseconds='0' Action='1' Record='1'/></Export>");
  // Turning off yields no export command, yet the message is still sent with an empty root.
  EXPECT_THAT(Alarm(DoorAlarm(1, false, 2000)), ElementsAre("<hxRoot/>", States({0})));
}

TEST_F(Actions, AWebhookIsQueuedInsteadOfCommanded) {
  Use(Webhook("t", "r"));
  for (const bool on : {true, false}) {
    EXPECT_THAT(Alarm(DoorAlarm(1, on, 1000, 70000)), ElementsAre(States({on})));
    // The time is the alarm's own in both directions, without PreAlarm or PostAlarm. The
    // milliseconds are cut to 16 bits: 70000 - 65536 = 4464.
    EXPECT_THAT(Output.WebhookEvents,
                ElementsAre(FieldsAre("t", "r", SourceKey{65536, 1, 1}, on, SourceTypeInputAlarm, 1000, 4464, 1)));
  }
}

TEST_F(Actions, CommandsOfOneAlarmShareTheirChainsExceptForAccessOutputs) {
  const std::string access = "<AccessDevices ID='7'><Device Number='2'><Output ID='3'/></Device></AccessDevices>";
  // 2147483648 is 2^31, one more than a signed 32-bit number can hold, so the command shows it as
  // -2147483648.
  const std::string big = "<Devices ID='2147483648'><Device Number='2'>{}</Device></Devices>";
  Configure(Delta(Event("ID='1'", Door(1), Fill(big, "<Video><Input Number='3'/></Video>")) +
                  Event("", Door(1), access) + Event("", Door(1), Fill(big, "<Audio><Input Number='3'/></Audio>")) +
                  Event("", Door(1), access)));
  // The video and audio commands of events 1 and 3 join in one Device, though event 2 lies between
  // them. The two access outputs share just the outer element and keep a Device each.
  EXPECT_EQ(Alarm(DoorAlarm(1, true, 9)).at(0),
            "<Devices ID='-2147483648'><Device Number='2'>"
            "<Video><Input Number='3' Context='0' Time='9' Milliseconds='0' Action='1' Record='1'/></Video>"
            "<Audio><Input Number='3' Time='9' Milliseconds='0' Action='3' Record='1'/></Audio></Device></Devices>"
            "<AccessDevices ID='7'>"
            "<Device Number='2'><Output ID='3' Time='9' Milliseconds='0' Action='2' Alarm='1'/></Device>"
            "<Device Number='2'><Output ID='3' Time='9' Milliseconds='0' Action='4' Alarm='1'/></Device>"
            "</AccessDevices>");
}

TEST_F(Actions, ANotificationOfAGroupListsItsMembersInKeyOrder) {
  // Serves both as the stored member and as the live alarm. The escaped ampersand checks that the
  // message is escaped again on its way out.
  const std::string trigger =
      "<SoftTriggers ID='7'><Input Number='3' Alarm='1' Time='9' Message='a &amp; b'/></SoftTriggers>";
  Configure(Delta(GroupOf(4, true, {Rule(8), trigger, Door(1)}) +
                  Event("ID='1'", Group(4), "<Notify ID='7'><Profiles><smtp ID='2'/></Profiles></Notify>")));
  // The members were configured as rule, trigger, door but are listed with types 3, 16 and 18. The
  // rule's ID is 196608 + 1 * 256 + 2 = 196866 with the top bit set, which reads as -2147286782 in
  // signed 32 bits.
  EXPECT_EQ(
      Alarm(Root(trigger)).at(0),
      "<Notify ID='7'><Profiles><Profile ID='2' Time='9' Milliseconds='0' Action='1' Alarm='1' Message='a &amp; b'>"
      "<SourceGroup ID='4'><EventSource ID='65793' Type='3'/><EventSource ID='3' Type='16'/>"
      "<EventSource ID='-2147286782' Type='18'/></SourceGroup></Profile></Profiles></Notify>");
}

}  // namespace
}  // namespace test
