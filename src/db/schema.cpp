/*
 * Brings a database to the expected layout of four tables. The tables are taken one by one, each
 * created if absent and then compared with its definition, and the indexes come last because they
 * need the tables to exist. The first table that fails ends the run, so those after it are neither
 * created nor checked.
 */
#include "db/schema.h"

#include <vector>

namespace quillon {
namespace {

// Existing databases are checked against this, and moved aside when they differ.
// clang-format off
std::vector<hx_server::sqlite::table_definition> Tables() {
  // The order of the columns counts: ensure_table compares them by position, and an automatic key
  // applies to the first.
  return {
      {LoggedSourcesTable, /*automatic_key=*/true,
       {{"LogID"}, {"EventID"}, {"BeginTimestamp"}, {"BeginMilliseconds"}, {"EndTimestamp"}, {"EndMilliseconds"},
        {"HasAction"}, {"SrcParmsType"}, {"SrcPluginID"}, {"SrcDeviceNumber"}, {"SrcInputNumber"}, {"SrcSuppNumber"}}},
      {"LoggedActions", /*automatic_key=*/false,
       {{"SrcLogID"}, {"PreAlarm"}, {"PostAlarm"}, {"TgtParmsType"}, {"TgtPluginID"}, {"TgtDeviceNumber"},
        {"TgtInputNumber"}, {"TgtSuppNumber"}}},
      {MetadataEventTable, /*automatic_key=*/true,
       {{"LogID"}, {"EventID"}, {"Timestamp"}, {"Milliseconds"}, {"SourceID"}}},
      {"Metadata", /*automatic_key=*/false,
       {{"LogID"}, {"Metaname", "TEXT"}, {"Metavalue", "TEXT"}}},
  };
}
// clang-format on

constexpr const char* Indexes = R"(
        CREATE INDEX IF NOT EXISTS idx_metadata_logid ON metadata(logid);
        CREATE INDEX IF NOT EXISTS idx_metadataevent_timestamp ON MetadataEvent (Timestamp);
)";

}  // namespace

std::optional<std::string> ValidateSchema(hx_server::sqlite::database_connection& connection) {
  for (const auto& table : Tables()) {
    if (!connection.ensure_table(table)) return "Invalid event database: " + table.name + " table";
  }
  // SQLite matches names without regard to case, so metadata(logid) means the LogID column of
  // Metadata.
  if (connection.exec(Indexes) != SQLITE_OK) return "Failed to create index on Metadata table";
  return std::nullopt;
}

}  // namespace quillon
