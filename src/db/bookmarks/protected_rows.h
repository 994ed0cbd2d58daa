#pragma once

#include <cstdint>
#include <vector>

#include "db/bindable_statement.h"
#include "db/bookmarks/bookmark_entry.h"

namespace quillon {

// The rows of one table that one bookmark covers.
struct CoveredRows {
  std::vector<LogId> LogIds;  // in no order, and possibly repeated
  std::uint64_t SizeBytes = 0;
  bool Complete = true;  // False when the query failed, which has been logged.
};

// An event is covered when it overlaps the range, or began inside it and has no end.
CoveredRows QueryBookmarkedEvents(const BookmarkEntry& entry, database_connection& connection);
CoveredRows QueryBookmarkedMetadata(const BookmarkEntry& entry, database_connection& connection);

// The rows that must not be deleted. SQL asks through the functions bookmarked_event(LogID) and
// bookmarked_metadata(LogID), so the deleting statements stay the same however many rows there are.
class ProtectedRows {
 public:
  // Registers the functions, or throws. The connection must outlive the object, and the object their statements.
  explicit ProtectedRows(database_connection& connection);
  ProtectedRows(const ProtectedRows&) = delete;
  ProtectedRows& operator=(const ProtectedRows&) = delete;

  // Adds the rows that the bookmark covers now. False when some may be missing.
  bool Add(const BookmarkEntry& entry);

  // Frees the lists. They go stale with the next row that is logged.
  void Forget();

 private:
  struct LogIdSet : hx_server::sqlite::sql_function {
    void call(sqlite3_context* context, std::span<sqlite3_value*> arguments) override;
    bool Add(CoveredRows rows);

    std::vector<LogId> Ascending;
  };

  database_connection& Connection;
  LogIdSet Events;
  LogIdSet Metadata;
};

}  // namespace quillon
