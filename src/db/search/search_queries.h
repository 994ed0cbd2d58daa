#pragma once

#include <cstdint>
#include <map>

#include "db/bindable_statement.h"
#include "records/alarm_source.h"

namespace quillon {

// Unix seconds, both included.
struct TimeRange {
  std::int64_t Start = 0;
  std::int64_t End = 0;
};

// A logged event, or a metadata event, which then ends when it begins.
struct SearchResult {
  std::int32_t BeginTime = 0;
  std::int32_t BeginMilliseconds = 0;
  std::int32_t EndTime = 0;  // 0 while the event has no end
  std::int32_t EndMilliseconds = 0;
  std::map<LogId, MetadataEventRecord> MetadataEvents;
};

using SearchResults = std::map<LogId, SearchResult>;

// The queries of one search. Failures leave as exceptions, and the results read until then stay in the list.
class SearchQueries {
 public:
  // What must have been run on the connection before.
  static constexpr const char* CreateTemporaryTable = "CREATE TEMPORARY TABLE temp_metadata_ids (LogID INTEGER)";

  // The connection must outlive the queries.
  SearchQueries(database_connection& connection, TimeRange range);

  // The source's logged events that overlap the range, or that began inside it and have no end.
  void FindEvents(const AlarmSourceRecord& source, SearchResults& results);

  // Chooses the source's metadata events in the range that have a pair which passes one of its filters.
  void SelectMetadata(const AlarmSourceRecord& source);

  // The chosen metadata events, each with all its pairs.
  void FetchMetadata(SearchResults& results);

 private:
  database_connection& Connection;
  TimeRange Range;
  BindableSqlStatementBase StatementSearch;
  BindableSqlStatementBase StatementSearchMetadata;
};

}  // namespace quillon
