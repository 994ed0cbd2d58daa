#include "database.h"

#include <stdexcept>

#include "recorder.h"

namespace standin {

Database::Database(const std::string& path) {
  sqlite3* opened = nullptr;
  const int result = sqlite3_open(path.c_str(), &opened);
  Connection.reset(opened);
  if (result != SQLITE_OK) throw std::runtime_error("cannot open " + path);
  sqlite3_busy_timeout(opened, static_cast<int>(std::chrono::milliseconds(Patience).count()));
}

std::vector<std::string> Database::Run(const std::string& sql) const {
  std::vector<std::string> rows;
  const auto collect = [](void* list, int count, char** values, char**) {
    std::string& row = static_cast<std::vector<std::string>*>(list)->emplace_back();
    for (int column = 0; column < count; ++column) {
      if (column != 0) row += '|';
      if (values[column] != nullptr) row += values[column];
    }
    return 0;
  };
  if (sqlite3_exec(Handle(), sql.c_str(), collect, &rows, nullptr) != SQLITE_OK) {
    throw std::runtime_error(sql + ": " + sqlite3_errmsg(Handle()));
  }
  return rows;
}

void Database::CreateSchema() const {
  Run("PRAGMA journal_mode=wal;"
      "CREATE TABLE LoggedSources (LogID INTEGER PRIMARY KEY AUTOINCREMENT, EventID INTEGER, BeginTimestamp INTEGER, "
      "BeginMilliseconds INTEGER, EndTimestamp INTEGER, EndMilliseconds INTEGER, HasAction INTEGER, "
      "SrcParmsType INTEGER, SrcPluginID INTEGER, SrcDeviceNumber INTEGER, SrcInputNumber INTEGER, "
      "SrcSuppNumber INTEGER);"
      "CREATE TABLE LoggedActions (SrcLogID INTEGER, PreAlarm INTEGER, PostAlarm INTEGER, TgtParmsType INTEGER, "
      "TgtPluginID INTEGER, TgtDeviceNumber INTEGER, TgtInputNumber INTEGER, TgtSuppNumber INTEGER);"
      "CREATE TABLE MetadataEvent (LogID INTEGER PRIMARY KEY AUTOINCREMENT, EventID INTEGER, Timestamp INTEGER, "
      "Milliseconds INTEGER, SourceID INTEGER);"
      "CREATE TABLE Metadata (LogID INTEGER, Metaname TEXT, Metavalue TEXT);"
      "CREATE INDEX idx_metadata_logid ON metadata(logid);"
      "CREATE INDEX idx_metadataevent_timestamp ON MetadataEvent (Timestamp);");
}

std::string WithNumbers(std::int64_t count) {
  return "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i<" + std::to_string(count) + ") ";
}

}  // namespace standin
