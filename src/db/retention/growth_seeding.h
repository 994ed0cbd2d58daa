#pragma once

#include "db/retention/growth_tracker.h"
#include "db/sqlite/database_connection.h"

namespace quillon {

// The tracker forgets everything at a restart. This gives it a first estimate from each table that spans a day or more.
void SeedGrowth(hx_server::sqlite::database_connection& connection, DbGrowthTracker& tracker);

}  // namespace quillon
