// The event database as a file: where it lies, and how it is opened or replaced.
#pragma once

#include <string>

#include "db/bindable_statement.h"
#include "db/retention/growth_tracker.h"

namespace quillon {

// The name made absolute, or, when that is a symbolic link, the link's text as it stands. The file need not exist. A
// failure is logged, and the result is the best path found until then.
std::string ResolveDatabasePath(const std::string& name);

// Opens or creates the database, ready for logging, and seeds the tracker. A file that cannot be used is moved aside
// under its name followed by the given Unix time, and a new database takes its place. Failures are logged.
bool OpenDatabase(const std::string& path, std::int64_t now, database_connection& connection, DbGrowthTracker& tracker);

}  // namespace quillon
