#pragma once

#include <string>
#include <utility>

#include "db/bookmarks/bookmark_events.h"
#include "db/event_store.h"
#include "linkage/events_helper.h"
#include "linkage/settings.h"

namespace quillon {

struct PurgeOrder {
  RetentionSettings Settings;
  std::string DatabasePath;
  bool Vacuum = false;  // Compact the file after the purge by age.
};

// The only message that deletes history. What is older than the maximum age goes, the oldest goes first when the disk
// runs short, and what a bookmark covers never goes. While that cannot be known, no row goes at all. Once closing has
// begun it stops at the next bookmark or slice of rows; what it has committed stays deleted.
class EventMsgPurge : public IQuillonMessage {
 public:
  // The bookmarks and the clock must outlive the message.
  EventMsgPurge(PurgeOrder order, const hx::cases::CBookmarkEvents& bookmarks, const hx::CEventsHelper& clock)
      : IQuillonMessage(MessagePurge), Order(std::move(order)), Bookmarks(bookmarks), Clock(clock) {}

  void Execute(EventStore& store) override;

 private:
  PurgeOrder Order;
  const hx::cases::CBookmarkEvents& Bookmarks;
  const hx::CEventsHelper& Clock;
};

}  // namespace quillon
