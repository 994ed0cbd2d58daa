#include "db/transaction.h"

#include <thread>
#include <utility>

#include "host/host_link.h"

namespace quillon {

int RetryWhileBusy(const std::function<int()>& attempt, const std::function<bool()>& keepWaiting) {
  while (true) {
    const auto nextAttempt = std::chrono::steady_clock::now() + BusyWait;
    const int result = attempt();
    if (result != SQLITE_BUSY || !keepWaiting()) return result;
    std::this_thread::sleep_until(nextAttempt);  // Usually SQLite has spent this time waiting already.
  }
}

TimedDBManager::TimedDBManager(database_connection& connection, OpenLogIdTable& openLogIds,
                               std::function<bool()> mayWait)
    : Connection(connection), OpenLogIds(openLogIds), MayWait(std::move(mayWait)) {}

bool TimedDBManager::EnsureTransaction() {
  if (Open) return true;
  // With a write-ahead log it is the first write that meets another writer's lock, not the commit. Taking the lock
  // here lets us wait for it, where an insert could only fail.
  Open = ExecuteWhileBusy("begin immediate transaction");
  if (!Open && !IsFailingQuietly()) {
    HostLog(LogError, "Failed database operation: beginning a transaction - %s.", Connection.errmsg().c_str());
  }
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
  bool waiting = false;
  const auto keepWaiting = [&] {
    if (RefusedWrites != 0) return false;
    if (!std::exchange(waiting, true)) HostLog(LogError, "The event database is locked by another program. Waiting.");
    return MayWait();
  };
  const int result = RetryWhileBusy([&] { return Connection.exec(sql); }, keepWaiting);

  if (result == SQLITE_BUSY) {
    ++RefusedWrites;
    Connection.busy_timeout({});  // The messages that are still queued must not each wait anew.
  } else if (RefusedWrites != 0) {
    HostLog(LogError, "The event database is free again. %zu writes have failed.", std::exchange(RefusedWrites, 0));
    Connection.busy_timeout(BusyWait);
  }
  return result == SQLITE_OK;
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
