#include "db/retention/expired_files.h"

#include <chrono>
#include <filesystem>
#include <regex>

#include "host/host_link.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

std::int64_t LastWriteTime(const fs::directory_entry& file) {
  return std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(file.last_write_time()));
}

}  // namespace

void DeleteExpiredDatabaseFiles(const std::string& databasePath, std::int64_t cutOff) {
  const fs::path database = fs::absolute(databasePath);
  HostLog(LogProgress, "Checking for renamed expired database files in location: %s", database.c_str());

  const std::string stem = database.filename();
  const std::regex movedAside(R"((-wal|-shm)?\.[0-9]+)");
  for (const fs::directory_entry& file : fs::directory_iterator(database.parent_path())) {
    const std::string name = file.path().filename();
    if (!name.starts_with(stem) || !std::regex_match(name.substr(stem.size()), movedAside)) continue;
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
