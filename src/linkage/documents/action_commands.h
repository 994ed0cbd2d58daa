#pragma once

#include <cstdint>
#include <string>

#include "records/event_linkage.h"
#include "records/source_group.h"
#include "xml/xml_helpers.h"

namespace quillon {

// What a command says beyond its event's configuration.
struct ActionCommand {
  bool Alarm = false;
  std::uint32_t Time = 0;  // of the state change, before the event's pre- and post-alarm are applied
  std::uint32_t Milliseconds = 0;
  std::string Message;
};

// Appends the command that has the host carry out the event's action. Commands in one reply share their outer
// elements. Webhooks, and an export that turns off, have no command.
//
// The group is the event's source, if that is a group and it exists; a notification lists its members.
void BuildActionCommandXml(XMLElement& replyRoot, const EventLinkage& event, const SourceGroup* group,
                           const ActionCommand& command);

}  // namespace quillon
