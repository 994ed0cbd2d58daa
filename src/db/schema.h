#pragma once

#include "db/sqlite/database_connection.h"

namespace quillon {

// The two tables that number their rows.
inline constexpr const char* LoggedSourcesTable = "LoggedSources";
inline constexpr const char* MetadataEventTable = "MetadataEvent";

// Creates the tables and indexes that are missing. False, with a log line, when one differs or cannot be created.
bool ValidateSchema(hx_server::sqlite::database_connection& connection);

}  // namespace quillon
