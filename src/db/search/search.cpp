/*
 * Takes one search from the request text to the replies. The request is parsed, a connection is
 * opened and prepared, and then each source is queried and handed to the reply before the next one
 * is read. A source without filters is looked up among the logged events, while one with filters
 * goes through the temporary table of metadata ids. A failure during preparation ends the search,
 * but a failed query affects only the source at hand.
 */
#include "db/search/search.h"

#include <optional>
#include <vector>

#include "db/search/polygon.h"
#include "db/search/search_queries.h"
#include "db/search/search_reply.h"
#include "db/transaction.h"
#include "host/host_link.h"
#include "linkage/documents/alarm_sources.h"

namespace quillon {
namespace {

constexpr const char* EventSearch = "search request to database";
constexpr const char* MetadataSearch = "metadata search request to database";

struct SearchRequest {
  const XMLElement& Root;
  TimeRange Range;
  std::vector<AlarmSourceRecord> Sources;  // The metadata items of a source are its filters.
};

// The caller supplies the document because the Root of the result refers into it, so it must live
// as long as the request.
std::optional<SearchRequest> ParseRequest(XMLDocument& document, std::string_view text) {
  const XMLElement* root = XmlParseRoot(document, text);
  if (root == nullptr) {
    if (!document.Error()) HostLog(LogProgress, "Event search failure - invalid XML or missing hxRoot tag");
    return std::nullopt;
  }
  const XMLElement* events = root->FirstChildElement("Events");
  if (events == nullptr) return std::nullopt;

  const auto start = Int64Attribute(*root, "Start");
  const auto end = Int64Attribute(*root, "End");
  // Type must be present, but its value is not read here: whether a source has filters decides how
  // it is searched.
  if (!start || !end || !HasIntAttribute(*root, "Type")) {
    HostLog(LogProgress, "Event search ignored - missing start/end time(s) and/or search type");
    return std::nullopt;
  }
  return SearchRequest{*root, {*start, *end}, ParseAlarmSources(*events, /*live=*/false)};
}

// Turns an exception into a log line and false. What the operation had stored through its captures
// stays, which is how SearchSource keeps the rows read before a failure.
template <typename Operation>
bool RunDatabaseOperation(const char* description, const Operation& operation) {
  try {
    operation();
    return true;
  } catch (const std::exception&) {
    HostLog(LogError, "Failed database operation: %s. Database engine error.", description);
    return false;
  }
}

bool OpenForSearch(database_connection& connection, const std::string& path,
                   hx_server::polygon_intersects& intersects) {
  if (connection.open(path, SQLITE_OPEN_READONLY) != SQLITE_OK) {
    HostLog(LogWarning, "Ignoring search request");
    return false;
  }
  connection.busy_timeout(BusyWait);
  // Not fatal, since only polygon filters need the function. A source with such a filter then
  // fails in SelectMetadata and is skipped.
  if (!connection.create_function("intersects", 2, intersects)) {
    HostLog(LogWarning, "Failed to create function in ProcessSearchRequest");
  }
  // Temporary tables live outside the main database file, so a connection that is read-only can
  // still create one.
  if (connection.exec(SearchQueries::CreateTemporaryTable) != SQLITE_OK) {
    HostLog(LogWarning, "creating temp table: %s", connection.errmsg().c_str());
    return false;
  }
  return true;
}

// Nothing when the source's filters cannot be applied. A query that breaks off gives what it had read.
std::optional<SearchResults> SearchSource(const AlarmSourceRecord& source, SearchQueries& queries) {
  SearchResults results;
  if (source.Metadata.Items.empty()) {
    RunDatabaseOperation(EventSearch, [&] { queries.FindEvents(source, results); });
    return results;
  }
  try {
    queries.SelectMetadata(source);
  } catch (const std::exception& error) {
    HostLog(LogWarning, "Failed to update temp table: %s", error.what());
    // Leaves the source out of the reply. An empty result would list it as if nothing had matched.
    return std::nullopt;
  }
  RunDatabaseOperation(MetadataSearch, [&] { queries.FetchMetadata(results); });
  return results;
}

}  // namespace

bool RunSearch(const std::string& databasePath, std::uint64_t requester, std::string_view requestText) {
  XMLDocument document;
  const std::optional<SearchRequest> request = ParseRequest(document, requestText);
  if (!request) return false;
  if (request->Sources.empty()) {
    // With no source to search, the requester gets its own request back as the answer.
    SendReply(std::string(requestText), requester);
    return false;
  }

  // The order of these three matters, as they are destroyed in reverse: the queries go before the
  // connection they use, and the connection before the function object whose address SQLite holds.
  hx_server::polygon_intersects intersects;
  database_connection connection;
  std::optional<SearchQueries> queries;
  if (!OpenForSearch(connection, databasePath, intersects)) return false;
  // The queries can be built only now that the connection is open and the temporary table exists,
  // hence the optional.
  if (!RunDatabaseOperation(EventSearch, [&] { queries.emplace(connection, request->Range); })) return false;

  SearchReply reply(request->Root, requester);
  for (const AlarmSourceRecord& source : request->Sources) {
    if (const auto results = SearchSource(source, *queries)) reply.AddSource(source, *results);
  }
  reply.Finish();
  return true;
}

}  // namespace quillon
