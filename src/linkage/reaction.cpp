/*
 * Turns state changes into commands, log records and webhook records. Commands collect in the one
 * reply document of the shared state until SendReply or SendReplyAndStates sends it, while the
 * records go straight to the output. Two reactions must therefore not build replies at the same
 * time.
 */
#include "linkage/reaction.h"

#include "host/host_link.h"

namespace quillon {

// Queues nothing for a webhook action: that takes a separate call of QueueWebhookEvent.
void Reaction::FireEvent(EventLinkage& event, bool on, const ActionCommand& command,
                         const MetadataEventRecord& metadata) {
  event.Triggered = on;
  StatesChanged = true;
  if (event.Action() != ActionTypeWebhook) Command(event, command);
  BuildPendingActions(event, on, command.Time, command.Milliseconds, metadata);
}

void Reaction::QueueWebhookEvent(const EventLinkage& event, std::uint32_t time, std::uint32_t milliseconds) {
  if (event.Action() != ActionTypeWebhook) return;
  const std::vector<std::string>& ids = event.Target.KeyStrings;
  // The record needs the first two strings; further ones are ignored. With fewer, the error is
  // logged and nothing is queued.
  if (ids.size() < 2) return HostLog(LogError, "received webhook event with invalid action string ID count");

  // Triggered is read as it stands, so a call made before FireEvent would report the old state.
  Output.WebhookEvents.push_back({ids[0], ids[1], event.Source, event.Triggered, event.SourceType(), time,
                                  static_cast<std::uint16_t>(milliseconds), event.ID});
}

void Reaction::Command(const EventLinkage& event, const ActionCommand& command) {
  if (event.Action() == ActionTypeNone) return;
  // Only the first command clears the document; later ones add to the same root.
  if (ReplyRoot == nullptr) {
    State.Reply.Clear();
    ReplyRoot = &XmlNewRoot(State.Reply);
  }
  const SourceGroup* group = event.SourceType() == SourceTypeGroup ? State.Groups.Find(event.GroupId()) : nullptr;
  BuildActionCommandXml(*ReplyRoot, event, group, command);
}

void Reaction::BuildPendingActions(const EventLinkage& event, bool begin, std::uint32_t time,
                                   std::uint32_t milliseconds, const MetadataEventRecord& metadata) {
  if (!event.Logs()) return;
  Output.PendingActions.push_back({event, time, static_cast<std::uint16_t>(milliseconds), begin, metadata});
}

void Reaction::SendReply() {
  // The root is not reset, so a second call would send the same commands again.
  if (ReplyRoot != nullptr) State.EventsHelper.SendXmlDocument(XmlDocumentToString(State.Reply), HostTargetStatus);
}

void Reaction::SendReplyAndStates() {
  SendReply();
  if (StatesChanged) State.SendEventStates();
}

}  // namespace quillon
