/*
 * Writes the key of a source or an action target back as the element chain that names it in a
 * configuration. SourceXml and ActionXml choose the chain by type and let Chain build it in the
 * caller's document. They are the counterparts of ParseAlarmSources, when it reads a description,
 * and of ParseActionTargets, so element names, marker attributes and the position of each id have
 * to agree with those readers. Both return null for the type None.
 */
#include "linkage/documents/chain_builders.h"

#include "linkage/documents/element_chain.h"

namespace quillon {
namespace {

// The meaning of id2 depends on id3. With id2 = 7, a nonzero id3 gives a Rule with ID 7, and an
// id3 of 0 gives a Keyword with ID 7.
ChainLevel RuleOrKeyword(const SourceKey& key) {
  if (key.id3 != 0) return WithId("Rule", key.id2);
  return key.id2 != 0 ? WithId("Keyword", key.id2) : ChainLevel{};  // Keyword 0 has the key of the whole port.
}

// Button, fan, temperature and the other device states share the same two ids. Only the name of
// the flag tells them apart, and its value is always 1.
ChainLevel DeviceWith(const SourceKey& key, const char* flag) { return {"Device", {{"Number", key.id1}, {flag, 1}}}; }

// A key with too few strings gives an empty ID instead of a read past the end of KeyStrings.
ChainLevel WithKeyString(const char* name, const SourceKey& key, std::size_t index) {
  return {name, {{"ID", index < key.KeyStrings.size() ? key.KeyStrings[index].c_str() : ""}}};
}

}  // namespace

// clang-format off
XMLElement* SourceXml(const SourceKey& key, EventSourceType type, XMLDocument& document) {
  // Where several types share one element, a marker attribute with the value 1 tells them apart. A
  // video Input, for example, carries Loss, Motion or RecordIdle. The marker names the kind of
  // source and does not say that it is on.
  switch (type) {
    case SourceTypeVideoLoss:
      return Chain(document, {Devices(key.id0), Device(key.id1), ContextUnless0(key.id3), {"Video"},
                              {"Input", {{"Number", key.id2}, {"Loss", 1}}}});
    // Unlike video loss, motion states context 0 outright, as an attribute of the Input. Other
    // contexts get a level above Video in both.
    case SourceTypeVideoMotion:
      return Chain(document, {Devices(key.id0), Device(key.id1), ContextUnless0(key.id3), {"Video"},
                              {"Input", {{"Number", key.id2}, OnlyIf(key.id3 == 0, {"Context", 0}), {"Motion", 1}}}});
    case SourceTypeInputAlarm:
      return Chain(document, {Devices(key.id0), Device(key.id1), {"Trigger"},
                              {"Input", {{"Number", key.id2}, {"Alarm", 1}}}});
    // A device and a profile can have the same ids, so here the element name separates the two
    // types.
    case SourceTypePosDevice:
      return Chain(document, {{"POSATM", {{"ID", key.id0}, {"Alarm", 1}}}, WithId("Device", key.id1),
                              RuleOrKeyword(key)});
    case SourceTypePosProfile:
      return Chain(document, {{"POSATM", {{"ID", key.id0}, {"Alarm", 1}}}, WithId("Profile", key.id1),
                              RuleOrKeyword(key)});
    case SourceTypeDeviceButton:
      return Chain(document, {Devices(key.id0), DeviceWith(key, "Button")});
    case SourceTypeDeviceTemperature:
      return Chain(document, {Devices(key.id0), DeviceWith(key, "Temperature")});
    // Storage as a whole is named without any id, so the key is not used. ReadStorage takes the
    // bare element for this type and one with ContentAge for the content age.
    case SourceTypeStorage:
      return Chain(document, {{"Storage"}});
    case SourceTypeChannelConnection:
      return Chain(document, {Devices(key.id0), Device(key.id1), ContextUnless0(key.id3), {"Codec"}, {"Encoder"},
                              {"Channel", {{"Number", key.id2}, {"Connected", 1}}}});
    case SourceTypeStorageContentAge:
      return Chain(document, {{"Storage", {{"ContentAge", 1}}}});
    case SourceTypeArchiveContentAge:
      return Chain(document, {{"Archives", {{"ContentAge", 1}}}});
    // A group keeps its id in id2; ReadGroupsAndInverse fills id0 with a fixed module id, which is
    // not written.
    case SourceTypeGroup:
      return Chain(document, {WithId("SourceGroup", key.id2)});
    case SourceTypePowerSupply:
      return Chain(document, {Devices(key.id0), DeviceWith(key, "PowerSupply")});
    // The connection number is in id1 here, while the triggers below have their input number in
    // id2.
    case SourceTypeAutoConnection:
      return Chain(document, {WithId("AutoConnections", key.id0), WithNumber("AutoConnection", key.id1)});
    case SourceTypeAccessDeviceHealth:
      return Chain(document, {WithId("AccessDevices", key.id0), Device(key.id1), {"Health"}});
    case SourceTypeSoftTrigger:
      return Chain(document, {WithId("SoftTriggers", key.id0), WithNumber("Input", key.id2)});
    // Analytics uses all four ids, and the rule comes last, in id3. For the POS types id3 merely
    // tells a rule from a keyword.
    case SourceTypeAnalyticsRule:
      return Chain(document, {WithId("Analytics", key.id0), Device(key.id1), WithNumber("Input", key.id2),
                              WithId("Rule", key.id3)});
    case SourceTypeDeviceFailure:
      return Chain(document, {Devices(key.id0), DeviceWith(key, "Fail")});
    case SourceTypeAudioChannelConnection:
      return Chain(document, {Devices(key.id0), Device(key.id1), {"Codec"}, {"Encoder"},
                              {"AudioChannel", {{"Number", key.id2}, {"Connected", 1}}}});
    case SourceTypeDeviceConnection:
      return Chain(document, {Devices(key.id0), DeviceWith(key, "Connected")});
    // ReadMemory ignores an element without Throttling, so leaving the marker out would lose the
    // source when the XML is read again.
    case SourceTypeMemoryThrottling:
      return Chain(document, {{"Memory", {{"ID", Signed(key.id0)}, {"Throttling", 1}}}});
    case SourceTypeDeviceFan:
      return Chain(document, {Devices(key.id0), DeviceWith(key, "Fan")});
    case SourceTypeTimeTrigger:
      return Chain(document, {WithId("TimeTriggers", key.id0), WithNumber("Input", key.id2)});
    // The three sensor types differ in the child element alone. No label is written, so the chain
    // covers every sensor of its kind.
    case SourceTypeSensorTemperature:
      return Chain(document, {WithId("Sensors", key.id0), {"Temperature"}});
    case SourceTypeSensorFanSpeed:
      return Chain(document, {WithId("Sensors", key.id0), {"FanSpeed"}});
    case SourceTypeSensorVoltage:
      return Chain(document, {WithId("Sensors", key.id0), {"Voltage"}});
    // The bare element must stay without markers, because NamedArchiveType falls back to this type
    // only when it finds neither Task nor ContentAge.
    case SourceTypeArchive:
      return Chain(document, {{"Archives"}});
    case SourceTypeArchiveTask:
      return Chain(document, {{"Archives", {{"Task", 1}}}});
    case SourceTypeAccessDeviceConnection:
      return Chain(document, {WithId("AccessDevices", key.id0), DeviceWith(key, "Connected")});
    // Alarm and Alert are two sources at the same input with the same ids, so swapping the markers
    // would swap the sources.
    case SourceTypeAccessInputAlarm:
      return Chain(document, {WithId("AccessDevices", key.id0), Device(key.id1),
                              {"Input", {{"ID", key.id2}, {"Alarm", 1}}}});
    case SourceTypeAccessInputAlert:
      return Chain(document, {WithId("AccessDevices", key.id0), Device(key.id1),
                              {"Input", {{"ID", key.id2}, {"Alert", 1}}}});
    // The Input level has no number, as the key holds just the Serial id and the device id.
    // ReadSerial likewise goes through the Input elements without keeping a number.
    case SourceTypeSerialDevice:
      return Chain(document, {WithId("Serial", key.id0), {"Input"}, {"Device", {{"ID", key.id1}, {"Status", 1}}}});
    case SourceTypeRecordIdle:
      return Chain(document, {Devices(key.id0), Device(key.id1), ContextUnless0(key.id3), {"Video"},
                              {"Input", {{"Number", key.id2}, {"RecordIdle", 1}}}});
    case SourceTypeNone:
      break;
  }
  return nullptr;
}

// Every chain starts with an Action element, the one that ParseActionTargets takes as its root.
// Only configuration is written here; time, event and on/off state belong to
// BuildActionCommandXml.
XMLElement* ActionXml(const SourceKey& key, ActionType type, XMLDocument& document) {
  switch (type) {
    case ActionTypeVideoInput:
      return Chain(document, {{"Action"}, Devices(key.id0), Device(key.id1), ContextUnless0(key.id3), {"Video"},
                              {"Input", {{"Number", key.id2}, OnlyIf(key.id3 == 0, {"Context", 0})}}});
    case ActionTypeAudio:
      return Chain(document, {{"Action"}, Devices(key.id0), Device(key.id1), {"Audio"}, WithNumber("Input", key.id2)});
    case ActionTypeOutputTrigger:
      return Chain(document, {{"Action"}, Devices(key.id0), Device(key.id1), {"Trigger"},
                              WithNumber("Output", key.id2)});
    // This undoes the packing of ReadServiceTargets: id0 is split into service and devices, id3
    // into opcode and parameter. All four must be written, since a PTZ input without Opcode or
    // Parm is not read back.
    case ActionTypePtz:
      return Chain(document, {{"Action"}, WithId("PTZ", ServiceModule(key)), Devices(DevicesModule(key)),
                              Device(key.id1), {"Video"},
                              {"Input", {{"Number", key.id2}, {"Opcode", PtzOpcode(key)}, {"Parm", PtzParm(key)}}}});
    // The output from id3 encloses the input from id2, so the nesting runs against the order of
    // the ids.
    case ActionTypeVideoOutput:
      return Chain(document, {{"Action"}, Devices(key.id0), Device(key.id1), {"Video"}, WithNumber("Output", key.id3),
                              WithNumber("Input", key.id2)});
    // The profile has to be called smtp here, as ReadProfileTargets looks for that name; Profile
    // is used only in commands.
    case ActionTypeNotify:
      return Chain(document, {{"Action"}, WithId("Notify", key.id0), {"Profiles"}, WithId("smtp", key.id1)});
    case ActionTypeExport:
      return Chain(document, {{"Action"}, WithId("Export", key.id0), WithId("Profile", key.id1)});
    // UntilDone is left out when id2 is 0. ReadArchiveTargets reads a missing attribute as 0, so
    // the key comes back unchanged.
    case ActionTypeArchive:
      return Chain(document, {{"Action"}, WithId("Archives", key.id0),
                              {"Archive", {{"ID", key.id1}, OnlyIf(key.id2 != 0, {"UntilDone", key.id2})}}});
    case ActionTypeAccessOutput:
      return Chain(document, {{"Action"}, WithId("AccessDevices", key.id0), Device(key.id1),
                              WithId("Output", key.id2)});
    // The positions 0 for the target and 1 for the route match the order in which
    // ReadWebhookTargets stores them.
    case ActionTypeWebhook:
      return Chain(document, {{"Action"}, WithId("Webhooks", key.id0), WithKeyString("Target", key, 0),
                              WithKeyString("Route", key, 1)});
    case ActionTypeAnalyze:
      return Chain(document, {{"Action"}, WithId("Analyze", ServiceModule(key)), Devices(DevicesModule(key)),
                              Device(key.id1), ContextUnless0(key.id3), {"Video"}, WithNumber("Input", key.id2)});
    case ActionTypeNone:
      break;
  }
  // Reached for None, or for a value outside the enumeration; no element has been created by then.
  return nullptr;
}
// clang-format on

}  // namespace quillon
