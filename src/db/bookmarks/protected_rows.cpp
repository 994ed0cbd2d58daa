/*
 * Finds the log rows that a bookmark covers, adds up their size, and lets SQL ask whether a row is
 * among them. Both public queries write the bookmark's sources into an IN list and share Query,
 * which binds the time range and gathers the rows. ProtectedRows merges the results of many
 * bookmarks into two sorted lists, which the registered SQL functions search. A failed query does
 * not throw but clears Complete, so a caller must check that before relying on the rows.
 */
#include "db/bookmarks/protected_rows.h"

#include <algorithm>
#include <cinttypes>
#include <stdexcept>
#include <string>

#include "host/host_link.h"

namespace quillon {
namespace {

using hx_server::sqlite::statement;

// What a row counts for in a bookmark's size. A pair adds the length of its two texts.
constexpr std::uint64_t BytesPerEvent = 80;
// A name of 5 bytes with a value of 10 counts as 39.
constexpr std::uint64_t BytesPerPair = 24;

std::string Number(std::uint32_t id) { return std::to_string(StoredId(id)); }

// A list rather than a chain of ORs, whose depth SQLite limits.
template <typename Format>
std::string ListOfKeys(const BookmarkEntry& entry, const Format& format) {
  std::string list;
  // The separator goes before every key but the first, so the list never ends in a comma.
  for (const SourceKey& key : entry.SourceKeys) list.append(list.empty() ? "" : ", ").append(format(key));
  return list;
}

// The query takes the start as ?1 and the end as ?2, and gives the LogID first.
template <typename SizeOfRow>
CoveredRows Query(const BookmarkEntry& entry, database_connection& connection, const char* what, const std::string& sql,
                  const SizeOfRow& sizeOfRow) {
  CoveredRows rows;
  // A bookmark without sources covers nothing. That is a complete answer, not a failure.
  if (entry.SourceKeys.empty()) return rows;
  try {
    BindableSqlStatementBase query(connection, sql);
    query.Bind(entry.Scope.Start, entry.Scope.End);
    while (query.NextRow()) {
      rows.LogIds.push_back(query.Row().column_int64(0));
      rows.SizeBytes += sizeOfRow(query.Row());
    }
    HostLog(LogProgress, "Successfully bookmarked %zu %s for bookmark (%s). Bookmark Size = %" PRIu64 " bytes",
            rows.LogIds.size(), what, entry.Name.c_str(), rows.SizeBytes);
  } catch (const std::exception&) {
    HostLog(LogError, "Failed to determine bookmarked event ids");
    // Rows read before the failure stay in the result, and their bytes stay in the sum.
    rows.Complete = false;
  }
  return rows;
}

}  // namespace

CoveredRows QueryBookmarkedEvents(const BookmarkEntry& entry, database_connection& connection) {
  const std::string keys = ListOfKeys(entry, [](const SourceKey& key) {
    return '(' + Number(key.id0) + ',' + Number(key.id1) + ',' + Number(key.id2) + ',' + Number(key.id3) + ')';
  });
  // For a range of 100 to 200, an event from 50 to 150 meets the first condition. One that began
  // at 150 and has no end needs the second, because a comparison with NULL is not true. One that
  // began at 50 and has no end meets neither.
  const std::string sql =
      "SELECT LogID FROM LoggedSources WHERE ((BeginTimestamp<=?2 AND EndTimestamp>=?1) OR "
      "(BeginTimestamp>=?1 AND BeginTimestamp<=?2 AND EndTimestamp IS NULL)) AND "
      "(SrcPluginID, SrcDeviceNumber, SrcInputNumber, SrcSuppNumber) IN (VALUES " +
      keys + ')';
  return Query(entry, connection, "events", sql, [](const statement&) { return BytesPerEvent; });
}

CoveredRows QueryBookmarkedMetadata(const BookmarkEntry& entry, database_connection& connection) {
  const std::string keys = ListOfKeys(entry, [](const SourceKey& key) { return Number(PackedSourceId(key)); });
  // The join gives a row for each pair, so a LogID with three different pairs comes three times.
  // DISTINCT keeps a pair from being counted again when several MetadataEvent rows of the same
  // LogID match.
  const std::string sql =
      "SELECT DISTINCT MetadataEvent.LogID, Metadata.Metaname, Metadata.Metavalue FROM MetadataEvent, Metadata "
      "WHERE MetadataEvent.LogId=Metadata.LogId AND MetadataEvent.Timestamp>=?1 AND MetadataEvent.Timestamp<=?2 AND "
      "MetadataEvent.SourceID IN (" +
      keys + ')';
  return Query(entry, connection, "event metadata", sql, [](const statement& row) {
    return row.column_text(1).size() + row.column_text(2).size() + BytesPerPair;
  });
}

ProtectedRows::ProtectedRows(database_connection& connection) : Connection(connection) {
  if (!connection.create_function("bookmarked_event", 1, Events) ||
      !connection.create_function("bookmarked_metadata", 1, Metadata)) {
    throw std::runtime_error(connection.errmsg());
  }
}

bool ProtectedRows::Add(const BookmarkEntry& entry) {
  // If the events are incomplete, the metadata is not queried at all, and the result is false
  // either way.
  return Events.Add(QueryBookmarkedEvents(entry, Connection)) &&
         Metadata.Add(QueryBookmarkedMetadata(entry, Connection));
}

void ProtectedRows::Forget() {
  // Assigning a new vector gives the memory back, where clear() would keep the capacity.
  Events.Ascending = std::vector<LogId>();
  Metadata.Ascending = std::vector<LogId>();
}

void ProtectedRows::LogIdSet::call(sqlite3_context* context, std::span<sqlite3_value*> arguments) {
  sqlite3_result_int(context, std::ranges::binary_search(Ascending, sqlite3_value_int64(arguments[0])) ? 1 : 0);
}

bool ProtectedRows::LogIdSet::Add(CoveredRows rows) {
  std::ranges::sort(rows.LogIds);
  // The iterator marks where the new run begins, as the merge needs two sorted runs side by side.
  // With 2, 5 stored and 5, 3, 3 received, the list becomes 2, 5, 3, 3, 5, then 2, 3, 3, 5, 5, and
  // at last 2, 3, 5. The search in call depends on this order.
  const auto added = Ascending.insert(Ascending.end(), rows.LogIds.begin(), rows.LogIds.end());
  std::inplace_merge(Ascending.begin(), added, Ascending.end());
  Ascending.erase(std::unique(Ascending.begin(), Ascending.end()), Ascending.end());
  return rows.Complete;
}

}  // namespace quillon
