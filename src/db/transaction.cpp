#include "db/transaction.h"

#include <thread>

#include "host/host_link.h"

namespace quillon {

TimedDBManager::TimedDBManager(database_connection& connection, OpenLogIdTable& openLogIds,
                               const std::atomic<bool>& closing)
    : Connection(connection), OpenLogIds(openLogIds), Closing(closing) {}

bool TimedDBManager::EnsureTransaction() {
  if (Open) return true;
  // With a write-ahead log it is the first write that meets another writer's lock, not the commit. Taking the lock
  // here lets us wait for it, where an insert could only fail.
  Open = ExecuteWhileBusy("begin immediate transaction");
  if (!Open) HostLog(LogError, "Failed database operation: beginning a transaction - %s.", Connection.errmsg().c_str());
  return Open;
}

bool TimedDBManager::FinishTransaction() {
  if (!Open) return true;
  if (ExecuteWhileBusy("commit transaction")) {
    Open = false;
    OpenLogIds.OnCommit();
    return true;
  }
  HostLog(LogError, "Failed database operation: finishing current active transaction - %s.",
          Connection.errmsg().c_str());
  Rollback();
  return false;
}

bool TimedDBManager::ExecuteWhileBusy(const char* sql) {
  while (true) {
    const auto nextAttempt = std::chrono::steady_clock::now() + BusyWait;
    const int result = Connection.exec(sql);
    if (result != SQLITE_BUSY) return result == SQLITE_OK;
    if (Closing) {
      Connection.busy_timeout({});  // Close must not wait anew for each message that is still queued.
      return false;
    }
    std::this_thread::sleep_until(nextAttempt);  // Usually SQLite has spent this time waiting already.
  }
}

void TimedDBManager::NoteIfDropped() {
  if (!Open || Connection.in_transaction()) return;
  HostLog(LogError, "Failed database operation: the active transaction was rolled back.");
  Rollback();
}

void TimedDBManager::Rollback() {
  if (Connection.in_transaction()) Connection.exec("rollback transaction");
  Open = false;
  OpenLogIds.OnRollback();
}

}  // namespace quillon
