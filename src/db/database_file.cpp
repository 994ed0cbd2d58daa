/*
 * Opens the event database and, when that fails, decides whether the file or the machine is to
 * blame. OpenAndTune opens the file, checks its tables and tunes the connection, and JudgeFailure
 * sorts a failure into one of two kinds. Only a file judged invalid is moved aside, together with
 * its companions, after which OpenDatabase tries the same path once more. The connection is closed
 * before any file is moved and whenever an attempt has failed.
 */
#include "db/database_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "db/retention/growth_seeding.h"
#include "db/schema.h"
#include "db/transaction.h"
#include "host/host_link.h"
#include "xml/safe_file.h"

namespace quillon {
namespace {

namespace fs = std::filesystem;

// Counted from the start of OpenDatabase, so the second attempt gets only what the first has left.
constexpr std::uint32_t LongestLockWaitMs = 30'000;
constexpr const char* EngineError = "Low level database engine error when opening database connection - ";

// InvalidFile allows the file to be moved aside; Unavailable means that it must stay where it is.
enum class OpenResult { Ready, InvalidFile, Unavailable };

// In WAL mode SQLite keeps recent commits in the -wal file and its index in the -shm file, so the
// three belong together.
std::vector<std::string> WithCompanions(const std::string& path) { return {path, path + "-wal", path + "-shm"}; }

bool IsForbidden(const std::string& path) {
  // AT_EACCESS checks the effective user, as opening does. A missing file fails with ENOENT and so
  // does not count as forbidden.
  return faccessat(AT_FDCWD, path.c_str(), R_OK | W_OK, AT_EACCESS) != 0 && errno == EACCES;
}

// Whether the result of a failed step would be the same on a machine that is in order.
bool IsFaultOfTheFile(int result, const std::string& path) {
  switch (result) {
    case SQLITE_OK:  // The tables were read, and they differ.
    case SQLITE_ERROR:
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
      return true;
    case SQLITE_CANTOPEN:  // also for want of descriptors or room
    case SQLITE_READONLY: {
      std::error_code error;
      // These codes blame the file only if one of the three files is forbidden, the path is a
      // directory, or its parent is not one. In the last two cases there is no regular file to
      // move, so the recovery ends at the rename.
      return std::ranges::any_of(WithCompanions(path), IsForbidden) || fs::is_directory(path, error) ||
             !fs::is_directory(fs::absolute(path, error).parent_path(), error);
    }
    // Lasting locks, I/O errors and a full disk end up here, and the database is kept.
    default:
      return false;
  }
}

// Logs the complaint, if there is one, when the file is to blame, and otherwise SQLite's reason.
OpenResult JudgeFailure(int result, const std::string& path, const std::optional<std::string>& complaint) {
  if (!IsFaultOfTheFile(result, path)) {
    HostLog(LogSevere, "%s%s", EngineError, sqlite3_errstr(result));
    return OpenResult::Unavailable;
  }
  if (complaint) HostLog(LogSevere, "%s", complaint->c_str());
  return OpenResult::InvalidFile;
}

void LogSetting(database_connection& connection, const char* name, const char* unit = "") {
  const std::string value = connection.pragma_text(name);
  if (!value.empty()) HostLog(LogProgress, "Database %s=%s%s\n", name, value.c_str(), unit);
}

OpenResult OpenAndTune(const std::string& path, const std::function<bool()>& keepWaiting,
                       database_connection& connection, DbGrowthTracker& tracker) {
  int result = connection.open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (result != SQLITE_OK) return JudgeFailure(result, path, std::nullopt);
  connection.busy_timeout(BusyWait);
  HostLog(LogProgress, "SQLite Version: %s", database_connection::libversion());
  HostLog(LogProgress, "Validating database schema");

  std::optional<std::string> complaint;
  const auto validateAndTune = [&] {
    // Assigned afresh on each run, so a complaint from an earlier try does not outlive a later
    // success.
    complaint = ValidateSchema(connection);
    if (!complaint && !connection.tune()) complaint = std::string(EngineError) + "Unable to tune sqlite settings";
    return connection.errcode();
  };
  result = RetryWhileBusy(validateAndTune, keepWaiting);
  // SQLite reports a read that fails as damage. Real damage is still there at a second look.
  if (result == SQLITE_CORRUPT) result = RetryWhileBusy(validateAndTune, keepWaiting);
  // The complaint decides, not the result code: tables that were read without error but differ
  // leave SQLITE_OK together with a complaint.
  if (complaint) return JudgeFailure(result, path, complaint);

  LogSetting(connection, "page_size");
  LogSetting(connection, "cache_size");
  LogSetting(connection, "wal_autocheckpoint", " pages");
  // Comes last, so a file that was turned down never feeds the tracker.
  SeedGrowth(connection, tracker);
  return OpenResult::Ready;
}

// A wrong DatabaseName can name a device or any directory, the server's own among them.
bool MoveRegularFile(const std::string& path, const std::string& suffix) {
  std::error_code error;
  if (!fs::is_regular_file(path, error)) return false;
  fs::rename(path, path + suffix, error);
  return !error;
}

bool RenameInvalidDatabase(const std::string& path, std::int64_t now) {
  // One suffix serves all three files, so they can still be recognised as a set.
  const std::string suffix = UnusedSuffix(WithCompanions(path), now);
  const std::string aside = path + suffix;
  HostLog(LogWarning, "Renaming existing event database file %s as %s", path.c_str(), aside.c_str());
  if (!MoveRegularFile(path, suffix)) {
    HostLog(LogSevere, "Failed to rename invalid event database file %s as %s", path.c_str(), aside.c_str());
    return false;
  }
  // The companions move only after the main file has, so a failed rename does not part them from
  // it. They may well not exist, so their results are ignored.
  MoveRegularFile(path + "-wal", suffix);
  MoveRegularFile(path + "-shm", suffix);
  return true;
}

}  // namespace

std::string ResolveDatabasePath(const std::string& name) {
  fs::path path = name;
  try {
    // Each step replaces the path only when it succeeds. If the link cannot be read, the absolute
    // path remains; if the current directory cannot be found, the name remains as given.
    if (path.is_relative()) path = fs::current_path() / path;
    if (fs::is_symlink(path)) path = fs::read_symlink(path);
  } catch (const fs::filesystem_error& error) {
    HostLog(LogError, "Failed to resolve database location. Error: %d (%s)", error.code().value(),
            error.code().message().c_str());
  }
  return path;
}

bool OpenDatabase(const std::string& path, const hx::CEventsHelper& clock, const std::atomic<bool>& closing,
                  database_connection& connection, DbGrowthTracker& tracker) {
  if (database_connection::initialize() != SQLITE_OK) {
    HostLog(LogSevere, "Event linking is unavailable");
    return false;
  }
  HostLog(LogProgress, "Opening/creating database in location: %s", path.c_str());
  const std::uint32_t start = clock.TickMs();
  // The difference of the tick counts stays right when the 32-bit count wraps: from 4294967290 to
  // 10 is 16 ms. Comparing with a precomputed deadline would not.
  const auto keepWaiting = [&] { return !closing && clock.TickMs() - start < LongestLockWaitMs; };
  const OpenResult result = OpenAndTune(path, keepWaiting, connection, tracker);
  if (result == OpenResult::Ready) return true;

  // SQLite must let go of the files before they are renamed, or the connection would go on using
  // the old ones under their new names.
  connection.close();
  if (result == OpenResult::Unavailable) return false;
  if (!RenameInvalidDatabase(path, clock.Now())) {
    HostLog(LogSevere, "Failed to recover from invalid database file. Event linking will not be available");
    return false;
  }
  HostLog(LogSevere, "Creating new event database %s", path.c_str());
  if (OpenAndTune(path, keepWaiting, connection, tracker) == OpenResult::Ready) return true;

  connection.close();
  HostLog(LogSevere, "Second attemp to establish database connection failed. Event linking will not be available");
  return false;
}

}  // namespace quillon
