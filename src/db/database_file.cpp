#include "db/database_file.h"

#include <filesystem>
#include <stdexcept>

#include "db/retention/growth_seeding.h"
#include "db/schema.h"
#include "db/transaction.h"
#include "host/host_link.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

void LogSetting(database_connection& connection, const char* name, const char* unit = "") {
  const std::string value = connection.pragma_text(name);
  if (!value.empty()) HostLog(LogProgress, "Database %s=%s%s\n", name, value.c_str(), unit);
}

bool OpenAndTune(const std::string& path, database_connection& connection, DbGrowthTracker& tracker) try {
  if (connection.open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK) return false;
  connection.busy_timeout(BusyWait);
  HostLog(LogProgress, "SQLite Version: %s", database_connection::libversion());
  if (!ValidateSchema(connection)) return false;
  if (!connection.tune()) throw std::runtime_error("Unable to tune sqlite settings");

  LogSetting(connection, "page_size");
  LogSetting(connection, "cache_size");
  LogSetting(connection, "wal_autocheckpoint", " pages");
  SeedGrowth(connection, tracker);
  return true;
} catch (const std::runtime_error& error) {
  HostLog(LogSevere, "Low level database engine error when opening database connection - %s", error.what());
  return false;
}

// A wrong DatabaseName can name any directory, the server's own among them.
bool MoveUnlessDirectory(const std::string& path, const std::string& suffix) {
  std::error_code error;
  if (fs::is_directory(path, error)) return false;
  fs::rename(path, path + suffix, error);
  return !error;
}

bool RenameInvalidDatabase(const std::string& path, std::int64_t now) {
  const std::string suffix = '.' + std::to_string(now);
  const std::string aside = path + suffix;
  HostLog(LogWarning, "Renaming existing event database file %s as %s", path.c_str(), aside.c_str());
  if (!MoveUnlessDirectory(path, suffix)) {
    HostLog(LogSevere, "Failed to rename invalid event database file %s as %s", path.c_str(), aside.c_str());
    return false;
  }
  MoveUnlessDirectory(path + "-wal", suffix);
  MoveUnlessDirectory(path + "-shm", suffix);
  return true;
}

}  // namespace

std::string ResolveDatabasePath(const std::string& name) {
  fs::path path = name;
  try {
    if (path.is_relative()) path = fs::current_path() / path;
    if (fs::is_symlink(path)) path = fs::read_symlink(path);
  } catch (const fs::filesystem_error& error) {
    HostLog(LogError, "Failed to resolve database location. Error: %d (%s)", error.code().value(),
            error.code().message().c_str());
  }
  return path;
}

bool OpenDatabase(const std::string& path, std::int64_t now, database_connection& connection,
                  DbGrowthTracker& tracker) {
  if (database_connection::initialize() != SQLITE_OK) {
    HostLog(LogSevere, "Event linking is unavailable");
    return false;
  }
  HostLog(LogProgress, "Opening/creating database in location: %s", path.c_str());
  if (OpenAndTune(path, connection, tracker)) return true;

  connection.close();
  if (!RenameInvalidDatabase(path, now)) {
    HostLog(LogSevere, "Failed to recover from invalid database file. Event linking will not be available");
    return false;
  }
  HostLog(LogSevere, "Creating new event database %s", path.c_str());
  if (OpenAndTune(path, connection, tracker)) return true;

  connection.close();
  HostLog(LogSevere, "Second attemp to establish database connection failed. Event linking will not be available");
  return false;
}

}  // namespace quillon
