#pragma once

#include "db/bookmarks/bookmark_events.h"
#include "db/event_store.h"

namespace quillon {

// Computes how much of the log each bookmark holds, and tells the host.
class EventMsgBmUpdate : public IQuillonMessage {
 public:
  // The set must outlive the message.
  explicit EventMsgBmUpdate(hx::cases::CBookmarkEvents& bookmarkEvents)
      : IQuillonMessage(MessageBookmarkUpdate), BookmarkEvents(bookmarkEvents) {}

  void Execute(EventStore& store) override;

 private:
  hx::cases::CBookmarkEvents& BookmarkEvents;
};

}  // namespace quillon
