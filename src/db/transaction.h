#pragma once

#include <atomic>
#include <chrono>

#include "db/bindable_statement.h"
#include "db/open_log_ids.h"

namespace quillon {

// How long a connection waits for another one's lock at a time.
inline constexpr std::chrono::seconds BusyWait{1};

// The worker's transaction: begun by the first write, and shared by a whole batch of messages. While another connection
// holds the database it keeps trying, until closing has begun. It tells the open log IDs how each transaction ended,
// also when SQLite drops one by itself, as on a full disk.
class TimedDBManager {
 public:
  // All three must outlive it.
  TimedDBManager(database_connection& connection, OpenLogIdTable& openLogIds, const std::atomic<bool>& closing);

  // Begins a transaction unless one is open. A failure is logged, and nothing may be written then.
  [[nodiscard]] bool EnsureTransaction();

  // Commits the open transaction, if any. A failure is logged and rolled back, and the result is false.
  bool FinishTransaction();

  void Rollback();

  // Must follow any other failed write, since the failure may have taken the whole transaction with it.
  void NoteIfDropped();

 private:
  bool ExecuteWhileBusy(const char* sql);

  database_connection& Connection;
  OpenLogIdTable& OpenLogIds;
  const std::atomic<bool>& Closing;
  bool Open = false;
};

}  // namespace quillon
