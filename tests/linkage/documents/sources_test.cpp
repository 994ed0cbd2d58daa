/*
 * Checks how alarm sources are recognized, both as stored in an event and as reported live. One
 * large test configures an event for every row of a table, restarts, and fires each row's live
 * form to see that its own event alone reacts. The remaining tests call ParseAlarmSources
 * directly, through Parse, which turns each record into a short text, and cover incomplete input,
 * the order of records, their messages and their metadata.
 */
#include "linkage/documents/alarm_sources.h"
#include "linkage/linkage_test.h"

namespace test {
namespace {

// One kind of source in its stored and its live form, with the type and key that both must lead
// to.
struct SourceCase {
  int Type;
  // The four parts of the source key, in the format that Ids prints. Parts that the source does
  // not use are 0.
  std::string Ids;
  // Must match the sent configuration character by character. A value such as Loss='1' in it tells
  // which signal is meant and not that it is on: Button='1' is stored, but the live value 0 is
  // what fires it.
  std::string Configured;
  std::string Live;  // with {} for the state attribute's value
  // The live value that begins the event. It is 0 for signals such as Connected, where the loss is
  // the alarm.
  int On = 1;
  // The live value that ends the event. If it equals On, the source is a pulse, and one message
  // both begins and ends the event.
  int Off = 0;
};

std::string InDevice(const std::string& content) {
  return "<Devices ID='7'><Device Number='2'>" + content + "</Device></Devices>";
}
std::string InAccess(const std::string& content) {
  return "<AccessDevices ID='7'><Device Number='2'>" + content + "</Device></AccessDevices>";
}

// For signals that are attributes of the Device element itself, so the key holds just the chain's
// ID and the device number. Passing on = 0 and leaving off at its default makes the case a pulse,
// as for Button, Temperature and Fan.
SourceCase DeviceSignal(int type, const std::string& name, int on = 1, int off = 0) {
  return {type,
          "7 2 0 0",
          "<Devices ID='7'><Device Number='2' " + name + "='1'/></Devices>",
          "<Devices ID='7'><Device Number='2' " + name + "='{}' Time='9'/></Devices>",
          on,
          off};
}

// The stored form has ID 0 and no label, while the live one comes from ID 7 with a label. The key
// is all zeros in both, so one event covers the sensors of that name wherever they report.
SourceCase Sensor(int type, const std::string& name) {
  return {type, "0 0 0 0", "<Sensors ID='0'><" + name + "/></Sensors>",
          "<Sensors ID='7'><" + name + " Label='cpu' Alarm='{}' Time='9'/></Sensors>"};
}

// clang-format off
std::vector<SourceCase> EverySource() {
  // For the device channels the last key part is the context number, or 0 without one. For POSATM
  // devices it tells a rule from a keyword: rule 0 of device 2 is 7 2 0 1, which keeps it apart
  // from the bare device, 7 2 0 0. Live values are not limited to 0 and 1: an AutoConnection is on
  // at -3 and off at -4, and an access device is off at 3. Storage and Archives have a key of
  // zeros because their events cover all disks or archives.
  return {
      {1, "7 2 3 0", InDevice("<Video><Input Number='3' Loss='1'/></Video>"),
       InDevice("<Video><Input Number='3' Loss='{}' Time='9'/></Video>")},
      {1, "7 2 3 4", InDevice("<Context Number='4'><Video><Input Number='3' Loss='1'/></Video></Context>"),
       InDevice("<Context Number='4'><Video><Input Number='3' Loss='{}' Time='9'/></Video></Context>")},
      {2, "7 2 3 0", InDevice("<Video><Input Number='3' Context='0' Motion='1'/></Video>"),
       InDevice("<Video><Input Number='3' Motion='{}' Time='9'/></Video>")},
      {2, "7 2 3 4", InDevice("<Context Number='4'><Video><Input Number='3' Motion='1'/></Video></Context>"),
       InDevice("<Context Number='4'><Video><Input Number='3' Motion='{}' Time='9'/></Video></Context>")},
      {3, "7 2 3 0", InDevice("<Trigger><Input Number='3' Alarm='1'/></Trigger>"),
       InDevice("<Trigger><Input Number='3' Alarm='{}' Time='9'/></Trigger>")},
      {4, "7 2 0 0", "<POSATM ID='7' Alarm='1'><Device ID='2'/></POSATM>",
       "<POSATM ID='7'><Device ID='2' Alarm='{}' Time='9'/></POSATM>"},
      {4, "7 2 3 0", "<POSATM ID='7' Alarm='1'><Device ID='2'><Keyword ID='3'/></Device></POSATM>",
       "<POSATM ID='7'><Device ID='2' Alarm='{}' Time='9'><Keyword ID='3'/></Device></POSATM>"},
      {4, "7 2 0 1", "<POSATM ID='7' Alarm='1'><Device ID='2'><Rule ID='0'/></Device></POSATM>",
       "<POSATM ID='7'><Device ID='2' Alarm='{}' Time='9'><Rule ID='0'/></Device></POSATM>"},
      {5, "7 2 3 1", "<POSATM ID='7' Alarm='1'><Profile ID='2'><Rule ID='3'/></Profile></POSATM>",
       "<POSATM ID='7'><Profile ID='2' Alarm='{}' Time='9'><Rule ID='3'/></Profile></POSATM>"},
      DeviceSignal(6, "Button", 0),
      DeviceSignal(7, "Temperature", 0),
      {8, "0 0 0 0", "<Storage/>", "<Storage><Volume Name='data' Message='' Alarm='{}' Time='9'/></Storage>"},
      {9, "7 2 3 4",
       InDevice("<Context Number='4'><Codec><Encoder><Channel Number='3' Connected='1'/></Encoder></Codec></Context>"),
       InDevice("<Context Number='4'><Codec><Encoder><Channel Number='3' Connected='{}' Time='9'/></Encoder></Codec>"
                "</Context>"), 0, 1},
      {10, "0 0 0 0", "<Storage ContentAge='1'/>", "<Storage ContentAge='{}' AlarmTime='9'/>"},
      {11, "0 0 0 0", "<Archives ContentAge='1'/>", "<Archives><Archive ID='a' ContentAge='{}' Time='9'/></Archives>"},
      DeviceSignal(13, "PowerSupply"),
      {14, "7 2 0 0", "<AutoConnections ID='7'><AutoConnection Number='2'/></AutoConnections>",
       "<AutoConnections ID='7'><AutoConnection Number='2' Status='{}' Time='9'/></AutoConnections>", -3, -4},
      {15, "7 2 0 0", InAccess("<Health/>"), InAccess("<Health NativeId='n' Alarm='{}' Time='9'/>"), 1, 2},
      {16, "7 0 3 0", "<SoftTriggers ID='7'><Input Number='3'/></SoftTriggers>",
       "<SoftTriggers ID='7'><Input Number='3' Alarm='{}' Time='9'/></SoftTriggers>"},
      {18, "196608 1 2 9", Rule(9), "<Analytics ID='196608'><Device Number='1'><Input Number='2'>"
                                    "<Rule ID='9' Alarm='{}' Time='9'/></Input></Device></Analytics>"},
      DeviceSignal(19, "Fail"),
      {20, "7 2 3 0", InDevice("<Codec><Encoder><AudioChannel Number='3' Connected='1'/></Encoder></Codec>"),
       InDevice("<Codec><Encoder><AudioChannel Number='3' Connected='{}' Time='9'/></Encoder></Codec>"), 0, 1},
      DeviceSignal(21, "Connected", 0, 1),
      {22, "2147483648 0 0 0", "<Memory ID='-2147483648' Throttling='1'/>",
       "<Memory ID='2147483648' Throttling='{}' Time='9'/>"},
      DeviceSignal(23, "Fan", 0),
      {24, "7 0 3 0", "<TimeTriggers ID='7'><Input Number='3'/></TimeTriggers>",
       "<TimeTriggers ID='7'><Input Number='3' Alarm='{}' Time='9'/></TimeTriggers>"},
      Sensor(25, "Temperature"),
      Sensor(26, "FanSpeed"),
      Sensor(27, "Voltage"),
      {28, "0 0 0 0", "<Archives/>", "<Archives><Archive ID='a' Status='{}' Time='9'/></Archives>", -1, 1},
      {29, "0 0 0 0", "<Archives Task='1'/>", "<Archives><Archive ID='a' Active='{}' Time='9'/></Archives>", -1, 1},
      {30, "7 2 0 0", "<AccessDevices ID='7'><Device Number='2' Connected='1'/></AccessDevices>",
       "<AccessDevices ID='7'><Device Number='2' Connected='{}' Time='9'/></AccessDevices>", 1, 3},
      {31, "7 2 3 0", InAccess("<Input ID='3' Alarm='1'/>"), InAccess("<Input ID='3' Alarm='{}' Time='9'/>")},
      {32, "7 2 3 0", InAccess("<Input ID='3' Alert='1'/>"), InAccess("<Input ID='3' Alert='{}' Time='9'/>")},
      {33, "7 2 0 0", "<Serial ID='7'><Input><Device ID='2' Status='1'/></Input></Serial>",
       "<Serial ID='7'><Input><Device ID='2' Status='{}' Time='9' Milliseconds='0'/></Input></Serial>"},
      {34, "7 2 3 0", InDevice("<Video><Input Number='3' RecordIdle='1'/></Video>"),
       InDevice("<Video><Input Number='3' RecordIdle='{}' Time='9'/></Video>")},
  };
}
// clang-format on

std::string Ids(const SourceKey& key) { return Fill("{} {} {} {}", key.id0, key.id1, key.id2, key.id3); }

using Sources = LinkageTest;

TEST_F(Sources, EveryTypeSurvivesARestartAndFiresItsOwnEventAlone) {
  std::string events;
  // Log='1' is needed because the changes are read from the pending log actions. The events get
  // their IDs in table order, starting with 1.
  for (const SourceCase& source : EverySource()) events += Event("Log='1'", source.Configured);
  Configure(Delta(events));
  // From here on the events come from the file, so a source that is not stored faithfully fails
  // below.
  Restart();
  const std::string configuration = Configuration();

  // Returns what one live message changed. Type and key are taken from the event, the time from
  // the alarm, so each text shows which event reacted and when.
  const auto changesAfter = [&](const std::string& live) {
    Alarm(Root(live));
    Texts changes;
    for (const PendingAction& action : Output.PendingActions) {
      changes.push_back(Fill("{} {}: type {}, ids {}, time {}", action.Begin ? "begin" : "end", action.Event.ID,
                             action.Event.SourceType(), Ids(action.Event.Source), action.Time));
    }
    return changes;
  };
  int id = 0;
  for (const SourceCase& source : EverySource()) {
    SCOPED_TRACE(source.Configured);
    // The text before and after pins the source down: it must follow the event's attributes
    // directly, with nothing added up to the schedule.
    EXPECT_THAT(configuration, HasSubstr("AssociationGUID=''>" + source.Configured + "<Schedule>"));
    // The counter runs along with the IDs given at configuration, so row n of the table must fire
    // event n. The time is 9 because every live form carries that value.
    const std::string change = Fill(" {}: type {}, ids {}, time 9", ++id, source.Type, source.Ids);
    if (source.On == source.Off) {  // a pulse
      // Both changes have to come from a single message and bear the same time.
      EXPECT_THAT(changesAfter(Fill(source.Live, source.On)), ElementsAre("begin" + change, "end" + change));
    } else {
      // The match is exact, so an event of a neighbouring type or key that fired as well would
      // fail the test. For example, the keyword's message names device 2 too but must not begin
      // that device's own event.
      EXPECT_THAT(changesAfter(Fill(source.Live, source.On)), ElementsAre("begin" + change));
      EXPECT_THAT(changesAfter(Fill(source.Live, source.Off)), ElementsAre("end" + change));
    }
  }
}

// Gives one text per record, as type, on or off, milliseconds and message, followed by the
// metadata in brackets as key, value, operator and type. A record without a message ends in a
// space, which the expected texts have to repeat.
Texts Parse(const std::string& content) {
  XMLDocument document;
  Texts records;
  for (const AlarmSourceRecord& record : ParseAlarmSources(*XmlParseRoot(document, Root(content)), true)) {
    std::string& text = records.emplace_back(
        Fill("{} {} .{} {}", record.SourceType, record.State ? "on" : "off", record.Milliseconds, record.Message));
    for (const MetadataItem& item : record.Metadata.Items)
      text += Fill("[{}={} {}/{}]", item.Key, item.Value, item.Operator, item.Type);
  }
  return records;
}

TEST(SourceParser, AChainThatLacksWhatItNeedsYieldsNothing) {
  // The reasons in turn: no time, an ID that is no number, a Devices ID of 0, no time again, a
  // context without a number, a time of 0 even with metadata, a volume without Message next to an
  // unknown Tape element, an empty archive ID, an unknown Port element, a serial device without
  // milliseconds, a rule with metadata but no state, and a group, which is no live source.
  for (const std::string& content : Texts{
           "<SoftTriggers ID='7'><Input Number='3' Alarm='1'/></SoftTriggers>",
           "<SoftTriggers ID='x'><Input Number='3' Alarm='1' Time='9'/></SoftTriggers>",
           "<Devices ID='0'><Device Number='2' Fail='1' Time='9'/></Devices>",
           "<Devices ID='7'><Device Number='2' Fail='1'/></Devices>",
           InDevice("<Context><Video><Input Number='3' Motion='1' Time='9'/></Video></Context>"),
           InAccess("<Input ID='3' Alarm='1' Time='0'>" + Pair("k", "v") + "</Input>"),
           "<Storage><Volume Name='data' Alarm='1' Time='9'/><Tape Name='t' Message='' Alarm='1' Time='9'/></Storage>",
           "<Archives><Archive ID='' Status='-1' Time='9'/></Archives>",
           "<POSATM ID='7'><Port ID='2' Alarm='1' Time='9'/></POSATM>",
           "<Serial ID='7'><Input><Device ID='2' Status='1' Time='9'/></Input></Serial>",
           Rule(1, Pair("k", "v")),
           Group(4),
       }) {
    EXPECT_THAT(Parse(content), IsEmpty()) << content;
  }
}

TEST(SourceParser, RecordsComeByKindEachWithTheMessageOfItsOwnLevel) {
  // The input runs from Serial to Analytics, but the records come in a fixed order of kinds that
  // starts with Analytics and ends with Serial. Analytics and Serial take the message of their
  // outermost element, and a POSATM device takes that of its rule. The archive yields three
  // records from its three attributes and drops its 5 milliseconds. A sensor without attributes
  // still counts, as off.
  EXPECT_THAT(
      Parse("<Serial ID='7' Message='serial'><Input><Device ID='2' Status='1' Time='9' Milliseconds='5' Message='no'/>"
            "</Input></Serial>"
            "<Archives><Archive ID='a' Status='-1' Active='0' ContentAge='5' Time='9' Milliseconds='5'/></Archives>"
            "<Sensors><Temperature/></Sensors>"
            "<POSATM ID='7'><Device ID='2' Alarm='1' Time='9' Message='no'><Rule ID='3' "
            "Message='rule'/></Device></POSATM>"
            "<Analytics ID='7' Message='top'><Device Number='1'><Input Number='2'>"
            "<Rule ID='3' Alarm='1' Time='9' Milliseconds='7' Message='no'/></Input></Device></Analytics>"),
      ElementsAre("18 on .7 top", "4 on .0 rule", "25 off .0 ", "28 on .0 ", "29 off .0 ", "11 on .0 ",
                  "33 on .5 serial"));
}

TEST(SourceParser, MetadataGoesToTheFirstRecordWithItsKeyOrToANewOne) {
  // Item a has an operator but no type, so both come out as 0. Item b has no value and is dropped,
  // while c is kept because an empty value is still a value.
  const std::string items =
      "<EventMetadata Key='a' Value='1' Operator='2'/><EventMetadata Key='b'/>"
      "<EventMetadata Key='c' Value='' Operator='2' Type='1'/>";
  // The one input yields two records, with the Alert record first, so that one gets the metadata
  // although it is off and the Alarm record is on.
  EXPECT_THAT(Parse(InAccess("<Input ID='3' Alarm='1' Alert='0' Time='9'>" + items + "</Input>")),
              ElementsAre("32 off .0 [a=1 0/0][c= 2/1]", "31 on .0 "));
  // With neither Alarm nor Alert there is no record to hold the pair, so one of type 32 is made
  // for it, in the off state.
  EXPECT_THAT(Parse(InAccess("<Input ID='3' Time='9'>" + Pair("k", "v") + "</Input>")),
              ElementsAre("32 off .0 [k=v 0/0]"));
}

}  // namespace
}  // namespace test
