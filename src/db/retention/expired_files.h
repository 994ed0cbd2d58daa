#pragma once

#include <cstdint>
#include <string>

namespace quillon {

// Deletes the files that were moved aside from this database and last written at or before the Unix time. Throws when
// the directory cannot be read; a file that cannot be removed is only logged.
void DeleteExpiredDatabaseFiles(const std::string& databasePath, std::int64_t cutOff);

}  // namespace quillon
