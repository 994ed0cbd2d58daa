#include "db/retention/growth_tracker.h"

#include <algorithm>
#include <filesystem>
#include <numeric>
#include <stdexcept>

namespace quillon {
namespace {

std::int64_t Increase(std::int64_t from, std::int64_t to) { return std::max<std::int64_t>(to - from, 0); }

}  // namespace

std::int64_t RollingMean::Ceiling() const {
  if (Samples.empty()) return 0;
  const std::int64_t count = std::ssize(Samples);
  return (std::accumulate(Samples.begin(), Samples.end(), std::int64_t{0}) + count - 1) / count;
}

DiskUsage MeasureDiskUsage(const std::string& databasePath, hx::IDatabaseConnection& connection) {
  const hx::PageInfo pages = connection.page_stats();
  const std::int64_t pageSize = connection.page_size();
  if (pageSize == 0 || pages.PageCount == 0) {
    throw std::runtime_error("Could not retrieve page information from the database. Thinning aborted");
  }
  const std::filesystem::path path = std::filesystem::absolute(databasePath);
  return {.FreeBytes = std::filesystem::space(path.parent_path()).free,
          .DatabaseBytes = static_cast<std::uint64_t>(pages.PageCount * pageSize),
          .FileBytes = std::filesystem::file_size(path) + std::filesystem::file_size(path.string() + "-wal"),
          .PageSize = pageSize,
          .FreelistCount = pages.FreelistCount};
}

hx::PageInfo DbGrowthTracker::UpdatePageInfo(hx::IDatabaseConnection& connection) {
  const hx::PageInfo measured = connection.page_stats();
  if (measured.PageCount == 0) return {};
  Pages = measured;
  if (DayStartPages.PageCount == 0) DayStartPages.PageCount = measured.PageCount;
  if (DayStartPages.FreelistCount == 0) DayStartPages.FreelistCount = measured.FreelistCount;
  return measured;
}

void DbGrowthTracker::SetTableCount(std::string_view table, std::int64_t newestLogId) {
  TableGrowth& growth = Table(table);
  growth.Count = newestLogId;
  if (growth.DayStartCount == 0) growth.DayStartCount = newestLogId;
}

void DbGrowthTracker::Seed(std::string_view table, std::int64_t recordsPerDay, std::int64_t pagesPerDay) {
  Table(table).RecordsPerDay.Add(recordsPerDay);
  PagesPerDay.Add(pagesPerDay);
}

void DbGrowthTracker::RecordDay() {
  if (FirstDay) return;
  const std::int64_t appended = Increase(DayStartPages.PageCount, Pages.PageCount);
  const std::int64_t reused = Increase(Pages.FreelistCount, DayStartPages.FreelistCount);
  PagesPerDay.Add(appended + reused);
  for (auto& [name, growth] : Tables) growth.RecordsPerDay.Add(Increase(growth.DayStartCount, growth.Count));
}

void DbGrowthTracker::StartNewDay() {
  for (auto& [name, growth] : Tables) growth.DayStartCount = growth.Count;
  DayStartPages = Pages;
  FirstDay = false;
}

std::int64_t DbGrowthTracker::TableDailyMean(std::string_view table) const {
  const auto found = Tables.find(table);
  return found != Tables.end() ? found->second.RecordsPerDay.Ceiling() : 0;
}

bool DbGrowthTracker::NeedsThinning(const DiskUsage& usage, std::uint64_t minimumFreeBytes) const {
  const std::int64_t pagesNeeded = DailyPagesMean() - usage.FreelistCount + 1;
  if (pagesNeeded < 0) return false;

  // What the files take beyond the database comes back with the next checkpoint, so no row must go for it.
  const std::uint64_t free = usage.FreeBytes + usage.FileBytes - std::min(usage.DatabaseBytes, usage.FileBytes);
  const std::uint64_t needed = static_cast<std::uint64_t>(pagesNeeded * usage.PageSize) + usage.DatabaseBytes;
  // The minimum may be the largest number there is, so nothing is added to it.
  return free <= needed || free - needed <= minimumFreeBytes;
}

DbGrowthTracker::TableGrowth& DbGrowthTracker::Table(std::string_view name) {
  const auto found = Tables.find(name);
  return found != Tables.end() ? found->second : Tables[std::string(name)];
}

}  // namespace quillon
