#include "db/retention/expired_files.h"

#include <chrono>
#include <filesystem>
#include <string_view>

#include "host/host_link.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

// The database's name or that of a companion, followed by a point and a number.
bool IsMovedAside(std::string_view name, const std::string& database) {
  const std::size_t point = name.find_last_not_of("0123456789");
  if (point == std::string_view::npos || name[point] != '.' || point + 1 == name.size()) return false;
  const std::string_view original = name.substr(0, point);
  return original == database || original == database + "-wal" || original == database + "-shm";
}

std::int64_t LastWriteTime(const fs::directory_entry& file) {
  return std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(file.last_write_time()));
}

}  // namespace

void DeleteExpiredDatabaseFiles(const std::string& databasePath, std::int64_t cutOff) {
  const fs::path database = fs::absolute(databasePath);
  HostLog(LogProgress, "Checking for renamed expired database files in location: %s", database.c_str());

  const std::string stem = database.filename();
  for (const fs::directory_entry& file : fs::directory_iterator(database.parent_path())) {
    if (!IsMovedAside(file.path().filename().native(), stem)) continue;
    if (!file.is_regular_file() || LastWriteTime(file) > cutOff) continue;

    HostLog(LogProgress, "Deleting expired quillon database file: %s", file.path().c_str());
    try {
      fs::remove(file);
    } catch (const fs::filesystem_error& error) {
      HostLog(LogWarning, "Unable to remove file: %s", error.what());
    }
  }
}

}  // namespace quillon
