#include "db/retention/growth_seeding.h"

#include <cinttypes>
#include <cmath>

#include "db/schema.h"
#include "db/sqlite/statement.h"
#include "host/host_link.h"

namespace quillon {
namespace {

using hx_server::sqlite::statement;

std::int64_t DivideUp(double amount, double divisor) { return static_cast<std::int64_t>(std::ceil(amount / divisor)); }

// The query gives the number of rows, their first time and their last time.
void SeedTable(const char* table, statement& query, std::int64_t usedPages, DbGrowthTracker& tracker) {
  if (query.step() != SQLITE_ROW) return;
  const std::int64_t count = query.column_int64(0);
  // When no event has ended yet the last time is 0. The span is then huge, and the estimate the smallest there is.
  const auto span =
      static_cast<std::uint64_t>(query.column_int64(2)) - static_cast<std::uint64_t>(query.column_int64(1));
  if (count == 0 || span < SecondsPerDay) {
    return HostLog(LogProgress, "Not enough data in the quillon database (%s) to estimate average usage", table);
  }

  const double days = std::ceil(static_cast<double>(span) / SecondsPerDay);
  const std::int64_t records = DivideUp(static_cast<double>(count), days);
  const std::int64_t pages = DivideUp(static_cast<double>(usedPages), days);
  HostLog(LogProgress,
          "Seeding initial per day average usage for database (%s) growth tracking: %" PRId64 " records and %" PRId64
          " pages",
          table, records, pages);
  tracker.Seed(table, records, pages);
}

}  // namespace

void SeedGrowth(hx_server::sqlite::database_connection& connection, DbGrowthTracker& tracker) {
  const hx::PageInfo pages = tracker.UpdatePageInfo(connection);
  const std::int64_t usedPages = pages.PageCount - pages.FreelistCount;

  statement query(connection.handle());
  if (query.prepare("SELECT count(*), min(BeginTimestamp), max(EndTimestamp) from loggedsources;") == SQLITE_OK) {
    SeedTable(LoggedSourcesTable, query, usedPages, tracker);
  }
  if (query.prepare("SELECT count(*), min(Timestamp), max(Timestamp) from MetadataEvent;") == SQLITE_OK) {
    SeedTable(MetadataEventTable, query, usedPages, tracker);
  } else {
    HostLog(LogWarning, "Prepare failed in send_metadata_event");
  }
}

}  // namespace quillon
