#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

#include "db/bindable_statement.h"
#include "db/open_log_ids.h"

namespace quillon {

// How long a connection waits for another one's lock at a time.
inline constexpr std::chrono::seconds BusyWait{1};

// Repeats the attempt, once in every BusyWait, while it meets another connection's lock and the caller wants to keep
// waiting. Returns SQLite's code of the last attempt.
int RetryWhileBusy(const std::function<int()>& attempt, const std::function<bool()>& keepWaiting);

// The worker's transaction: begun by the first write, and shared by a whole batch of messages. While another connection
// holds the database it keeps trying for as long as it may wait; after that, writes fail at once until the lock is
// free. It tells the open log IDs how each transaction ended, also when SQLite drops one by itself, as on a full disk.
class TimedDBManager {
 public:
  // The connection and the table must outlive it.
  TimedDBManager(database_connection& connection, OpenLogIdTable& openLogIds, std::function<bool()> mayWait);

  // Begins a transaction unless one is open. A failure is logged, and nothing may be written then.
  [[nodiscard]] bool EnsureTransaction();

  // Whether writes keep failing for a lock whose first failure has been logged. They are counted instead.
  bool IsFailingQuietly() const { return RefusedWrites > 1; }

  // Commits the open transaction, if any. A failure is logged and rolled back, and the result is false.
  bool FinishTransaction();

  void Rollback();

  // Must follow any other failed write, since the failure may have taken the whole transaction with it.
  void NoteIfDropped();

 private:
  bool ExecuteWhileBusy(const char* sql);

  database_connection& Connection;
  OpenLogIdTable& OpenLogIds;
  const std::function<bool()> MayWait;
  bool Open = false;
  std::size_t RefusedWrites = 0;  // since the wait for the present lock was given up
};

}  // namespace quillon
