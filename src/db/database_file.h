// The event database as a file: where it lies, and how it is opened or replaced.
#pragma once

#include <atomic>
#include <string>

#include "db/bindable_statement.h"
#include "db/retention/growth_tracker.h"
#include "linkage/events_helper.h"

namespace quillon {

// The name made absolute, or, when that is a symbolic link, the link's text as it stands. The file need not exist. A
// failure is logged, and the result is the best path found until then.
std::string ResolveDatabasePath(const std::string& name);

// Opens or creates the database, ready for logging, and seeds the tracker. A file that is damaged, has other tables or
// is forbidden to us is moved aside under its name followed by the Unix time, and a new database takes its place. A
// fault that may pass, such as a full disk, leaves it where it is. A lock is waited for, for up to 30 s and until
// closing has begun. Failures are logged.
bool OpenDatabase(const std::string& path, const hx::CEventsHelper& clock, const std::atomic<bool>& closing,
                  database_connection& connection, DbGrowthTracker& tracker);

}  // namespace quillon
