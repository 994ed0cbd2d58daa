#include "db/retention/purge.h"

#include <cinttypes>
#include <optional>
#include <stdexcept>

#include "db/retention/expired_files.h"
#include "db/schema.h"
#include "host/host_link.h"

namespace quillon {
namespace {

// The highest LogID to delete in each of the two numbered tables; 0 leaves a table alone.
struct Bounds {
  LogId Sources = 0;
  LogId Metadata = 0;

  bool Any() const { return Sources != 0 || Metadata != 0; }
};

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
    HostLog(LogWarning, "No more records found for thinning in the database.  Unable to thin further");
    return false;
  }

 private:
  static LogId Select(BindableSqlStatementBase& query, std::int64_t parameter) {
    return query.Bind(parameter).StepAndCount().value_or(0);
  }

  // Rows logged since a bookmark last changed may lie in its range, so each purge works the protection out anew. It
  // does so again only for cases that arrive while it runs.
  bool MayDelete() {
    const std::uint64_t version = Bookmarks.CasesVersion();
    if (std::exchange(ProtectedVersion, version) != version) {
      ProtectionComplete = Store.Protection.Determine(Bookmarks.Snapshot());
    }
    return ProtectionComplete;
  }

  std::int64_t Delete(BindableSqlStatementBase& statement) const {
    const std::optional<std::int64_t> count = statement.StepAndCount();
    if (!count) throw std::runtime_error(Store.Connection.errmsg());
    return *count;
  }

  // True when any event or metadata event is gone for good.
  bool DeleteUpTo(Bounds bounds, std::optional<std::int64_t> cutOff) {
    if (!Store.Transaction.EnsureTransaction()) return false;
    std::int64_t deleted = 0;
    try {
      if (MayDelete()) {  // only now, since the wait for the lock may have been long
        const std::int64_t events = DeleteEvents(bounds.Sources, cutOff);
        deleted = events + DeleteMetadata(bounds.Metadata, cutOff);
      }
    } catch (const std::runtime_error& error) {
      HostLog(LogError, "Failed database operation: purging rows - %s.", error.what());
      Store.Transaction.Rollback();
    }
    return Store.Transaction.FinishTransaction() && deleted > 0;
  }

  std::int64_t DeleteEvents(LogId bound, std::optional<std::int64_t> cutOff) {
    if (bound == 0) return 0;
    const std::int64_t events = Delete(Statements.StatementDeleteSources.Bind(bound, cutOff));
    const std::int64_t actions = Delete(Statements.StatementDeleteActions.Bind(bound));
    HostLog(LogProgress, "Purged %" PRId64 " expired event logs (%" PRId64 " corresponding targets).", events, actions);
    return events;
  }

  std::int64_t DeleteMetadata(LogId bound, std::optional<std::int64_t> cutOff) {
    if (bound == 0) return 0;
    const std::int64_t events = Delete(Statements.StatementDeleteMetadataEvents.Bind(bound, cutOff));
    const std::int64_t pairs = Delete(Statements.StatementDeleteMetadata.Bind(bound));
    HostLog(LogProgress, "Purged %" PRId64 " expired metadata events (%" PRId64 " data entries).", events, pairs);
    return events;
  }

  EventStore& Store;
  StatementSet& Statements = Store.Statements;
  const hx::cases::CBookmarkEvents& Bookmarks;
  std::uint64_t ProtectedVersion = 0;  // Before any cases are known the protection is incomplete.
  bool ProtectionComplete = false;
};

void Vacuum(database_connection& connection) {
  HostLog(LogProgress, "Cleaning database (vacuum)");
  if (connection.exec("VACUUM;") != SQLITE_OK) HostLog(LogWarning, "Executing vacuum failed");
  if (connection.exec("PRAGMA wal_checkpoint;") != SQLITE_OK) HostLog(LogWarning, "Executing wal checkpoint failed");
  HostLog(LogProgress, "Database vacuum complete");
}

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

  if (Order.Vacuum) Vacuum(store.Connection);
  if (maximumLogAge != 0) DeleteExpiredDatabaseFiles(Order.DatabasePath, cutOff);

  while (!store.Closing) {
    const DiskUsage usage = MeasureDiskUsage(Order.DatabasePath, store.Connection);
    if (!tracker.NeedsThinning(usage, minimumFreeBytes) || !rows.ThinOnce(usage.FreeBytes, minimumFreeBytes)) break;
  }

  tracker.UpdatePageInfo(store.Connection);
  tracker.StartNewDay();
}

}  // namespace quillon
