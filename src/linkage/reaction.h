#pragma once

#include <cstdint>

#include "linkage/documents/action_commands.h"
#include "linkage/linkage_state.h"
#include "records/dispatch_output.h"

namespace quillon {

// Gathers what follows from the state changes of one alarm document, one delta or one round of timers: the commands
// in a single reply, and the log and webhook records in the output.
class Reaction {
 public:
  Reaction(LinkageState& state, DispatchOutput& output) : State(state), Output(output) {}

  // Turns the event on or off, commands its action unless that is a webhook, and logs the change.
  void FireEvent(EventLinkage& event, bool on, const ActionCommand& command, const MetadataEventRecord& metadata = {});

  // Queues the event's present state if its action is a webhook.
  void QueueWebhookEvent(const EventLinkage& event, std::uint32_t time, std::uint32_t milliseconds);

  // Asks for a reply if the event has any action, even one for which the reply stays empty.
  void Command(const EventLinkage& event, const ActionCommand& command);

  // Records a begin or an end if the event logs.
  void BuildPendingActions(const EventLinkage& event, bool begin, std::uint32_t time, std::uint32_t milliseconds,
                           const MetadataEventRecord& metadata = {});

  // Sends the reply if one was asked for.
  void SendReply();

  // The same, followed by the states if an event has fired.
  void SendReplyAndStates();

 private:
  LinkageState& State;
  DispatchOutput& Output;
  XMLElement* ReplyRoot = nullptr;  // null until a reply is asked for
  bool StatesChanged = false;
};

}  // namespace quillon
