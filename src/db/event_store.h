#pragma once

#include <atomic>

#include "db/bookmarks/protected_rows.h"
#include "db/queue/msgqueue.h"
#include "db/retention/growth_tracker.h"
#include "db/statement_set.h"
#include "db/transaction.h"

namespace quillon {

// The open database as the worker's messages see it. The worker's thread alone.
struct EventStore {
  // Throws when a statement cannot be prepared. All of these must outlive the store.
  EventStore(database_connection& connection, DbGrowthTracker& growthTracker, const pt::msgqueue& queue,
             const std::atomic<bool>& closing, std::atomic<bool>& truncationDue)
      : Connection(connection),
        GrowthTracker(growthTracker),
        Queue(queue),
        Closing(closing),
        TruncationDue(truncationDue) {}

  // Whether the worker may go on waiting for another connection. A full queue stops the pump, and with it the commands.
  bool MayWait() const { return !Closing && !Queue.full(); }

  database_connection& Connection;
  DbGrowthTracker& GrowthTracker;
  const pt::msgqueue& Queue;
  const std::atomic<bool>& Closing;
  std::atomic<bool>& TruncationDue;  // A purge could not empty the write-ahead log, and the worker keeps trying.

  ProtectedRows Protection{Connection};
  StatementSet Statements{Connection};
  OpenLogIdTable OpenLogIds;
  TimedDBManager Transaction{Connection, OpenLogIds, [this] { return MayWait(); }};
};

enum MessageId : int {
  MessageWake = 1,  // has no work of its own
  MessageLog = 2,
  MessagePurge = 3,
  MessageBookmarkUpdate = 5,
  MessageMetadata = 6,
};

// Work for the database worker. A message owns the records that it writes.
class IQuillonMessage : public pt::message {
 public:
  explicit IQuillonMessage(MessageId messageId) : message(messageId) {}

  // Failures leave as exceptions, and cost only this message's rows.
  virtual void Execute(EventStore& store) = 0;
};

}  // namespace quillon
