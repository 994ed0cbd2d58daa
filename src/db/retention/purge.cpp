#include "db/retention/purge.h"

#include <chrono>
#include <cinttypes>
#include <optional>
#include <stdexcept>
#include <thread>

#include "db/retention/expired_files.h"
#include "db/retention/sliced_deletion.h"
#include "db/schema.h"
#include "host/host_link.h"

namespace quillon {
namespace {

// Logging stands still during a purge, so neither searches nor cases may keep one from ending.
constexpr std::chrono::seconds LongestWaitForReaders{5};
constexpr int MaxAttemptsAtOneSlice = 10;

constexpr std::chrono::milliseconds PauseForReaders{10};

// The deletions of one purge.
class RowPurger {
 public:
  RowPurger(EventStore& store, const hx::cases::CBookmarkEvents& bookmarks) : Store(store), Bookmarks(bookmarks) {}
  RowPurger(const RowPurger&) = delete;
  RowPurger& operator=(const RowPurger&) = delete;
  ~RowPurger() { Store.Protection.Forget(); }

  void PurgeByAge(std::int64_t cutOff) {
    const Bounds bounds{Select(Statements.StatementSelectForPurge, cutOff),
                        Select(Statements.StatementSelectMetadataForPurge, cutOff)};
    if (bounds.Any()) DeleteUpTo(bounds, cutOff);
  }

  // Deletes one day's worth of the oldest rows. False when there is no point in another pass.
  bool ThinOnce(std::uint64_t freeBytes, std::uint64_t minimumFreeBytes) {
    const std::int64_t sourceRows = Store.GrowthTracker.TableDailyMean(LoggedSourcesTable);
    const std::int64_t metadataRows = Store.GrowthTracker.TableDailyMean(MetadataEventTable);
    if (sourceRows == 0 && metadataRows == 0) {
      HostLog(LogWarning, "Quillon database is empty.  Unable to thin further");
      return false;
    }
    HostLog(LogProgress,
            "Quillon Database thinning required. Removing first %" PRId64 " records from LoggedSources and %" PRId64
            " from MetadataEvent",
            sourceRows, metadataRows);
    HostLog(LogProgress, "Current free disk space is %" PRIu64 " bytes. Configured minimum: %" PRIu64, freeBytes,
            minimumFreeBytes);

    if (MayDelete()) {
      const Bounds bounds{Select(Statements.StatementSelectForThin, sourceRows),
                          Select(Statements.StatementSelectMetadataForThin, metadataRows)};
      if (bounds.Any() && DeleteUpTo(bounds, std::nullopt)) return true;
    }
    if (Store.Closing) return false;
    HostLog(LogWarning, "No more records found for thinning in the database.  Unable to thin further");
    return false;
  }

  void Vacuum() {
    HostLog(LogProgress, "Cleaning database (vacuum)");
    if (Store.Connection.exec("VACUUM;") != SQLITE_OK) HostLog(LogWarning, "Executing vacuum failed");
    TruncateLog();
    HostLog(LogProgress, "Database vacuum complete");
  }

 private:
  enum class SliceResult { Committed, Overtaken, Stopped };

  static LogId Select(BindableSqlStatementBase& query, std::int64_t parameter) {
    return query.Bind(parameter).StepAndCount().value_or(0);
  }

  // Rows logged since a bookmark last changed may lie in its range, so each purge works the protection out anew. It
  // then adds the bookmarks that arrive while it runs.
  bool MayDelete() {
    const std::uint64_t version = Bookmarks.CasesVersion();
    if (version != ProtectedVersion) {
      for (const auto& [id, entry] : Bookmarks.ChangedSince(ProtectedVersion)) {
        if (Store.Closing || !Store.Protection.Add(entry)) return false;
      }
      ProtectedVersion = version;
    }
    return ProtectedVersion != 0 && !Store.Closing;
  }

  // True when it got to the bounds, and any event or metadata event is gone for good.
  bool DeleteUpTo(Bounds bounds, std::optional<std::int64_t> cutOff) {
    if (!MayDelete()) return false;
    SlicedDeletion deletion(bounds, cutOff);
    int overtaken = 0;
    while (!deletion.IsDone() && overtaken < MaxAttemptsAtOneSlice) {
      const SliceResult result = DeleteSlice(deletion);
      if (result == SliceResult::Stopped) break;
      overtaken = result == SliceResult::Overtaken ? overtaken + 1 : 0;
    }
    if (overtaken == MaxAttemptsAtOneSlice) HostLog(LogWarning, "Purge cut short: the bookmarks keep changing");
    TruncateLog();
    deletion.LogTotals();
    return deletion.IsDone() && deletion.DeletedAny();
  }

  // A slice is rolled back when a bookmark has overtaken its protection. Only one that is committed counts.
  SliceResult DeleteSlice(SlicedDeletion& deletion) {
    Checkpoint(SQLITE_CHECKPOINT_RESTART);  // The slice then reuses the room that the last one took in the log.
    if (!MayDelete() || !Store.Transaction.EnsureTransaction()) return SliceResult::Stopped;

    SlicedDeletion advanced = deletion;
    try {
      advanced.DeleteSlice(Statements);
    } catch (const std::runtime_error& error) {
      HostLog(LogError, "Failed database operation: purging rows - %s.", error.what());
      Store.Transaction.Rollback();
      return SliceResult::Stopped;
    }

    bool committed = false;
    if (!Bookmarks.RunIfStillAt(ProtectedVersion, [&] { committed = Store.Transaction.FinishTransaction(); })) {
      Store.Transaction.Rollback();
      return SliceResult::Overtaken;
    }
    if (!committed) return SliceResult::Stopped;
    deletion = advanced;
    return SliceResult::Committed;
  }

  // Gives the room of the write-ahead log back to the disk.
  void TruncateLog() {
    const int result = Checkpoint(SQLITE_CHECKPOINT_TRUNCATE);
    if (result != SQLITE_OK && result != SQLITE_BUSY) HostLog(LogWarning, "Executing wal checkpoint failed");
    Store.TruncationDue = result != SQLITE_OK;
  }

  // A search that reads an older state keeps the write-ahead log from being emptied.
  int Checkpoint(int mode) {
    int result = Store.Connection.checkpoint(mode);
    while (result == SQLITE_BUSY && WaitedForReaders < LongestWaitForReaders && Store.MayWait()) {
      std::this_thread::sleep_for(PauseForReaders);
      WaitedForReaders += PauseForReaders;
      result = Store.Connection.checkpoint(mode);
    }
    return result;
  }

  EventStore& Store;
  StatementSet& Statements = Store.Statements;
  const hx::cases::CBookmarkEvents& Bookmarks;
  std::uint64_t ProtectedVersion = 0;  // Before any cases are known the protection is incomplete.
  std::chrono::milliseconds WaitedForReaders{0};
};

}  // namespace

void EventMsgPurge::Execute(EventStore& store) {
  // The batch so far must not share the fate of a purge that fails, and VACUUM cannot run inside a transaction.
  store.Transaction.FinishTransaction();
  DbGrowthTracker& tracker = store.GrowthTracker;
  tracker.UpdatePageInfo(store.Connection);
  tracker.RecordDay();

  const auto [maximumLogAge, minimumFreeBytes] = Order.Settings;
  const std::int64_t cutOff = Clock.Now() - maximumLogAge * SecondsPerDay;
  RowPurger rows(store, Bookmarks);
  HostLog(LogProgress, "Purging expired alarms from the database");
  if (maximumLogAge != 0) rows.PurgeByAge(cutOff);
  HostLog(LogProgress, "Purge complete");

  if (Order.Vacuum && !store.Closing) rows.Vacuum();
  if (maximumLogAge != 0 && !store.Closing) DeleteExpiredDatabaseFiles(Order.DatabasePath, cutOff);

  while (!store.Closing) {
    const DiskUsage usage = MeasureDiskUsage(store.Connection.filename(), store.Connection);
    if (!tracker.NeedsThinning(usage, minimumFreeBytes) || !rows.ThinOnce(usage.FreeBytes, minimumFreeBytes)) break;
  }

  tracker.UpdatePageInfo(store.Connection);
  tracker.StartNewDay();
}

}  // namespace quillon
