#pragma once

#include <optional>
#include <string>

#include "db/sqlite/database_connection.h"

namespace quillon {

// The two tables that number their rows.
inline constexpr const char* LoggedSourcesTable = "LoggedSources";
inline constexpr const char* MetadataEventTable = "MetadataEvent";

// Creates the tables and indexes that are missing. When one differs, or cannot be read or created, the result
// names it in a line for the log.
std::optional<std::string> ValidateSchema(hx_server::sqlite::database_connection& connection);

}  // namespace quillon
