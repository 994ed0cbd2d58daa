#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <boost/circular_buffer.hpp>

#include "db/sqlite/database_connection.h"

namespace quillon {

inline constexpr std::int64_t SecondsPerDay = 86400;

// The mean of the last seven samples.
class RollingMean {
 public:
  // A sample is not negative.
  void Add(std::int64_t sample) { Samples.push_back(sample); }

  // Rounded up; 0 without samples.
  std::int64_t Ceiling() const;

 private:
  boost::circular_buffer<std::int64_t> Samples{7};
};

struct DiskUsage {
  std::uint64_t FreeBytes = 0;  // of the whole file system, the part reserved for root included
  std::uint64_t DatabaseBytes = 0;
  std::uint64_t FileBytes = 0;  // the file and its write-ahead log together
  std::int64_t PageSize = 0;
  std::int64_t FreelistCount = 0;
};

// The path is that of the file itself, not of a link to it. Throws when the connection reports no pages, or when the
// file system cannot be asked.
DiskUsage MeasureDiskUsage(const std::string& databasePath, hx::IDatabaseConnection& connection);

// Knows how much the database grows in a day, without ever scanning it. A day lasts from one purge to the next.
class DbGrowthTracker {
 public:
  // Measures the database. A failed measurement changes nothing and gives zeros.
  hx::PageInfo UpdatePageInfo(hx::IDatabaseConnection& connection);

  // LogIDs only grow, so the newest counts the records ever added.
  void SetTableCount(std::string_view table, std::int64_t newestLogId);

  // Adds an estimate as if it were a measured day.
  void Seed(std::string_view table, std::int64_t recordsPerDay, std::int64_t pagesPerDay);

  // Adds the growth since StartNewDay as a sample. The part of a day between start-up and the first purge is none.
  void RecordDay();
  void StartNewDay();

  std::int64_t DailyPagesMean() const { return PagesPerDay.Ceiling(); }

  // 0 for a table that was never mentioned.
  std::int64_t TableDailyMean(std::string_view table) const;

  // Whether one more day would leave no more than the minimum free, plus the room that rewriting the database takes.
  bool NeedsThinning(const DiskUsage& usage, std::uint64_t minimumFreeBytes) const;

 private:
  struct TableGrowth {
    std::int64_t Count = 0;
    std::int64_t DayStartCount = 0;
    RollingMean RecordsPerDay;
  };

  TableGrowth& Table(std::string_view name);

  hx::PageInfo DayStartPages;
  hx::PageInfo Pages;
  RollingMean PagesPerDay;
  std::map<std::string, TableGrowth, std::less<>> Tables;
  bool FirstDay = true;
};

}  // namespace quillon
