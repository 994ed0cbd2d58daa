// The two messages that write the event log.
#pragma once

#include <utility>

#include "db/event_store.h"
#include "records/dispatch_output.h"

namespace quillon {

// Logs one state change. A begin opens a row, with the action and the metadata; an end gives that row its end time. Of
// a change that fits neither, such as the end of an event that began before a restart, only the metadata is kept.
class EventMsgLog : public IQuillonMessage {
 public:
  explicit EventMsgLog(PendingAction action) : IQuillonMessage(MessageLog), Action(std::move(action)) {}

  void Execute(EventStore& store) override;

 private:
  void LogBegin(EventStore& store) const;
  void LogEnd(EventStore& store) const;

  PendingAction Action;
};

// Logs metadata that belongs to no logged event.
class EventMsgMetadata : public IQuillonMessage {
 public:
  explicit EventMsgMetadata(MetadataEventRecord record) : IQuillonMessage(MessageMetadata), Record(std::move(record)) {}

  void Execute(EventStore& store) override;

 private:
  MetadataEventRecord Record;
};

}  // namespace quillon
