/*
 * Turns one state change of an event into the command element that the host carries out.
 * BuildActionCommandXml picks the element chain by the event's action and fills it from the ids of
 * the event's Target key, whose meaning differs from action to action. The outer levels come from
 * SharedChain, while the last one is appended anew, so two commands to the same target stay
 * separate. Each command then gets its time, the event's ID and its on/off flag, and a
 * notification also gets the message and the sources behind it.
 */
#include "linkage/documents/action_commands.h"

#include "linkage/documents/element_chain.h"

namespace quillon {
namespace {

// Recording reaches back before the alarm, and nearly everything lasts beyond its end.
std::uint32_t CommandTime(const EventLinkage& event, const ActionCommand& command) {
  // For a change at 1000 with PreAlarm 10 and PostAlarm 30, a video input is switched on as of 990
  // and off as of 1030. An output trigger gets 1000 and 1030, and a notification gets 1000 both
  // times.
  switch (event.Action()) {
    case ActionTypeNotify:
      return command.Time;
    case ActionTypeVideoInput:
    case ActionTypeAudio:
    case ActionTypeArchive:
    case ActionTypeAnalyze:
      return command.Alarm ? command.Time - event.PreAlarm : command.Time + event.PostAlarm;
    default:
      return command.Alarm ? command.Time : command.Time + event.PostAlarm;
  }
}

void BuildEventSourceXml(XMLElement& parent, const TypedSource& source) {
  AppendLevel(parent, {"EventSource", {{"ID", Signed(PackedSourceId(source.Key))}, {"Type", source.Type}}});
}

// A notification tells its reader what happened and where.
void DescribeCause(XMLElement& profile, const EventLinkage& event, const SourceGroup* group,
                   const std::string& message) {
  if (!message.empty()) profile.SetAttribute("Message", message.c_str());
  // An event with a single source names just that one; the group is not looked at.
  if (event.SourceType() != SourceTypeGroup) return BuildEventSourceXml(profile, event.Origin());

  XMLElement& members = AppendLevel(profile, WithId("SourceGroup", event.GroupId()));
  // When the group is not given, its SourceGroup element stays, with the ID but no members.
  if (group == nullptr) return;
  for (const auto& [source, entry] : group->Entries()) BuildEventSourceXml(members, source);
}

}  // namespace

void BuildActionCommandXml(XMLElement& replyRoot, const EventLinkage& event, const SourceGroup* group,
                           const ActionCommand& command) {
  const SourceKey& key = event.Target;
  const auto under = [&](std::initializer_list<ChainLevel> levels) -> XMLElement& {
    // Call this only when a command follows, since it creates the outer elements that are not
    // there yet.
    return SharedChain(replyRoot, levels);
  };
  // Every command ends with its time, its event and one on/off attribute.
  const auto order = [&](XMLElement& parent, const ChainLevel& subject, const char* flag) -> XMLElement& {
    XMLElement& element = AppendLevel(parent, subject);
    element.SetAttribute("Time", CommandTime(event, command));
    element.SetAttribute("Milliseconds", command.Milliseconds);
    element.SetAttribute("Action", event.ID);
    element.SetAttribute(flag, command.Alarm ? 1 : 0);
    return element;
  };

  // clang-format off
  switch (event.Action()) {
    // Context 0 is written as an attribute of the Input, any other context as a level above Video.
    case ActionTypeVideoInput:
      order(under({Devices(Signed(key.id0)), Device(Signed(key.id1)), ContextUnless0(Signed(key.id3)), {"Video"}}),
            {"Input", {{"Number", key.id2}, OnlyIf(key.id3 == 0, {"Context", 0})}}, "Record");
      break;
    case ActionTypeAudio:
      order(under({Devices(key.id0), Device(key.id1), {"Audio"}}), WithNumber("Input", key.id2), "Record");
      break;
    case ActionTypeOutputTrigger:
      order(under({Devices(key.id0), Device(key.id1), {"Trigger"}}), WithNumber("Output", key.id2), "Alarm");
      break;
    // Two module ids are packed into id0, and the opcode and its parameter into id3;
    // ReadServiceTargets packs them.
    case ActionTypePtz:
      order(under({WithId("PTZ", ServiceModule(key)), Devices(DevicesModule(key)), Device(key.id1), {"Video"}}),
            {"Input", {{"Number", key.id2}, {"Opcode", PtzOpcode(key)}, {"Parm", PtzParm(key)}}}, "Alarm");
      break;
    case ActionTypeVideoOutput:
      order(under({Devices(key.id0), Device(key.id1), {"Video"}, WithNumber("Output", key.id3)}),
            WithNumber("Input", key.id2), "Display");
      break;
    // The command attributes are set first, then DescribeCause adds to the same Profile element.
    case ActionTypeNotify:
      DescribeCause(order(under({WithId("Notify", Signed(key.id0)), {"Profiles"}}), WithId("Profile", key.id1), "Alarm"),
                    event, group, command.Message);
      break;
    // The test comes before the chain is built, so that turning off leaves no empty Export element
    // behind.
    case ActionTypeExport:
      if (command.Alarm) order(under({WithId("Export", key.id0)}), WithId("Profile", key.id1), "Record");
      break;
    case ActionTypeArchive: {
      XMLElement& archive = order(under({WithId("Archives", key.id0)}), WithId("Archive", key.id1), "Archive");
      if (key.id2 != 0) archive.SetAttribute("UntilDone", 1);
      break;
    }
    case ActionTypeAccessOutput:  // Each output has a Device element of its own.
      order(AppendLevel(under({WithId("AccessDevices", key.id0)}), Device(key.id1)), WithId("Output", key.id2), "Alarm");
      break;
    case ActionTypeAnalyze:
      order(under({WithId("Analyze", Signed(ServiceModule(key))), Devices(Signed(DevicesModule(key))),
                   Device(Signed(key.id1)), ContextUnless0(Signed(key.id3)), {"Video"}}),
            WithNumber("Input", key.id2), "Analyze");
      break;
    case ActionTypeNone:
    case ActionTypeWebhook:
      break;
  }
  // clang-format on
}

}  // namespace quillon
