/*
 * Reads the events or metadata events of a time range into maps keyed by LogID. FindEvents stands
 * alone, but the metadata search takes two steps: SelectMetadata fills a temporary table with ids,
 * and FetchMetadata reads whatever the last fill chose. The joins give a row for each distinct
 * pair, and rows with the same id are gathered into one result. The two member statements serve
 * source after source, while the filling statement is built anew because its text depends on the
 * filters.
 */
#include "db/search/search_queries.h"

#include <stdexcept>
#include <string>

#include "db/search/metadata_filter.h"

namespace quillon {
namespace {

// The left joins keep events that have no metadata. For a range of 100 to 200, an event from 50 to
// 120 matches the first branch, and one that began at 150 and has no end matches the second. One
// that began at 50 and has no end matches neither, because a comparison with NULL is not true.
constexpr const char* EventSearchSql =
    "SELECT DISTINCT LoggedSources.LogID, LoggedSources.BeginTimestamp, LoggedSources.EndTimestamp, "
    "LoggedSources.BeginMilliseconds, LoggedSources.EndMilliseconds, "
    "MetadataEvent.LogID, MetadataEvent.Timestamp, MetadataEvent.Milliseconds, Metadata.metaname, Metadata.metavalue "
    "FROM LoggedSources LEFT JOIN MetadataEvent ON LoggedSources.LogId = MetadataEvent.EventID "
    "LEFT JOIN Metadata ON Metadata.LogID = MetadataEvent.LogID "
    "WHERE LoggedSources.SrcParmsType=?1 AND LoggedSources.SrcPluginID=?2 AND LoggedSources.SrcDeviceNumber=?3 "
    "AND LoggedSources.SrcInputNumber=?4 AND LoggedSources.SrcSuppNumber=?5 "
    "AND (    (LoggedSources.BeginTimestamp<=?7 AND LoggedSources.EndTimestamp>=?6)   "
    "OR (LoggedSources.BeginTimestamp>=?6 AND LoggedSources.BeginTimestamp<=?7 AND LoggedSources.EndTimestamp IS "
    "NULL)) ";

// The filters are not tested here, since they would also drop the other pairs of an event that
// passed by one of them.
constexpr const char* MetadataSearchSql =
    "SELECT DISTINCT "
    "MetadataEvent.LogID, MetadataEvent.Timestamp, MetadataEvent.Milliseconds, Metadata.metaname, Metadata.metavalue "
    "FROM MetadataEvent INNER JOIN Metadata on Metadata.LogID = MetadataEvent.LogID "
    "INNER JOIN temp_metadata_ids on temp_metadata_ids.LogID = MetadataEvent.LogID";

constexpr const char* FillSqlBeforeFilters =
    "INSERT INTO temp_metadata_ids (LogID) SELECT DISTINCT Metadata.LogID "
    "FROM Metadata INNER JOIN MetadataEvent ON MetadataEvent.LogID = Metadata.LogID "
    "WHERE MetadataEvent.SourceID=? AND MetadataEvent.Timestamp>=? AND MetadataEvent.Timestamp<=? AND ";

// Both searches end their rows with the same five columns: a metadata event and one of its pairs.
void AddPair(const hx_server::sqlite::statement& row, int firstColumn, SearchResult& result) {
  const LogId id = row.column_int64(firstColumn);
  // The left join gives NULL, read as 0, for an event without metadata.
  if (id == 0) return;
  MetadataEventRecord& metadata = result.MetadataEvents[id];
  metadata.Time = static_cast<std::uint32_t>(row.column_int(firstColumn + 1));
  metadata.Milliseconds = static_cast<std::uint32_t>(row.column_int(firstColumn + 2));
  metadata.Items.push_back(
      {.Key = std::string(row.column_text(firstColumn + 3)), .Value = std::string(row.column_text(firstColumn + 4))});
}

}  // namespace

SearchQueries::SearchQueries(database_connection& connection, TimeRange range)
    : Connection(connection),
      Range(range),
      StatementSearch(connection, EventSearchSql),
      StatementSearchMetadata(connection, MetadataSearchSql) {}

void SearchQueries::FindEvents(const AlarmSourceRecord& source, SearchResults& results) {
  const SourceKey& key = source.Source;
  StatementSearch.Bind(StoredId(source.SourceType), StoredId(key.id0), StoredId(key.id1), StoredId(key.id2),
                       StoredId(key.id3), Range.Start, Range.End);
  while (StatementSearch.NextRow()) {
    const auto& row = StatementSearch.Row();
    const LogId id = row.column_int64(0);
    if (id == 0) continue;
    // The query gives both seconds before both milliseconds, while SearchResult alternates them,
    // hence the order 1, 3, 2, 4.
    const SearchResult times{row.column_int(1), row.column_int(3), row.column_int(2), row.column_int(4)};
    // try_emplace leaves an existing entry as it is, so an event with three distinct pairs comes
    // in three rows, keeps its first times and gains three items.
    AddPair(row, 5, results.try_emplace(id, times).first->second);
  }
}

void SearchQueries::SelectMetadata(const AlarmSourceRecord& source) {
  const FilterCondition filters = BuildFilterCondition(source.Metadata.Items);
  // AND binds tighter than OR, so without the outer parentheses a row that passes the second
  // filter would get past the tests of source and time.
  const std::string sql = FillSqlBeforeFilters + ('(' + filters.Sql + ')');
  hx_server::sqlite::statement fill(Connection.handle());
  const auto require = [this](int result, int expected) {
    if (result != expected) throw std::runtime_error(Connection.errmsg());
  };

  // Ids left from the previous source would otherwise be fetched for this one too.
  require(Connection.exec("DELETE FROM temp_metadata_ids"), SQLITE_OK);
  require(fill.prepare(sql), SQLITE_OK);
  int index = 0;
  // These fill the three question marks of the fixed part, so the filter texts start at position
  // 4. The first is widened because the list needs elements of one type.
  for (const std::int64_t number : {std::int64_t{StoredId(PackedSourceId(source.Source))}, Range.Start, Range.End}) {
    require(fill.bind_int64(++index, number), SQLITE_OK);
  }
  for (const std::string& text : filters.Parameters) require(fill.bind_text(++index, text), SQLITE_OK);
  // An INSERT returns no rows, so its first step must already report that it is done.
  require(fill.step(), SQLITE_DONE);
}

void SearchQueries::FetchMetadata(SearchResults& results) {
  StatementSearchMetadata.Bind();
  while (StatementSearchMetadata.NextRow()) {
    const auto& row = StatementSearchMetadata.Row();
    const LogId id = row.column_int64(0);
    if (id == 0) continue;
    const SearchResult times{row.column_int(1), row.column_int(2), row.column_int(1), row.column_int(2)};
    AddPair(row, 0, results.try_emplace(id, times).first->second);
  }
}

}  // namespace quillon
