/*
 * Does the plug-in's logging, state document and search directly with SQLite and tinyxml2, to give
 * the measurements a reference. The logging and search go through Statement, which prepares its
 * SQL once, binds values in order and finalizes itself. WriteChangesBare must write the same rows
 * as the plug-in does for the same changes, because the logging measurement compares the two logs.
 */
#include "bare.h"

#include <memory>
#include <stdexcept>

#include <tinyxml2.h>

namespace bench {
namespace {

class Statement {
 public:
  Statement(const standin::Database& database, const char* sql) {
    sqlite3_stmt* prepared = nullptr;
    if (sqlite3_prepare_v2(database.Handle(), sql, -1, &prepared, nullptr) != SQLITE_OK) throw std::runtime_error(sql);
    Handle.reset(prepared);
  }

  template <typename... Values>
  sqlite3_stmt* Bind(Values... values) {
    // SQLite refuses new values on a statement that has been stepped and not reset.
    sqlite3_reset(Handle.get());
    int index = 0;
    (BindAt(++index, values), ...);
    return Handle.get();
  }

  // Returns the number of the row inserted last.
  template <typename... Values>
  std::int64_t Run(Values... values) {
    // For statements that return no rows: anything but SQLITE_DONE throws with the SQL as its
    // message. After an UPDATE the returned number is still that of the last insert, so it means
    // nothing there.
    if (sqlite3_step(Bind(values...)) != SQLITE_DONE) throw std::runtime_error(sqlite3_sql(Handle.get()));
    return sqlite3_last_insert_rowid(sqlite3_db_handle(Handle.get()));
  }

 private:
  void BindAt(int index, std::int64_t number) { sqlite3_bind_int64(Handle.get(), index, number); }
  // SQLITE_STATIC makes SQLite keep the pointer without copying, so the text must stay valid until
  // the statement has run.
  void BindAt(int index, const char* text) { sqlite3_bind_text(Handle.get(), index, text, -1, SQLITE_STATIC); }

  std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> Handle{nullptr, sqlite3_finalize};
};

}  // namespace

void WriteChangesBare(const standin::Database& database, int changes) {
  constexpr int ChangesPerTransaction = 6000;
  Statement begin(database,
                  "INSERT INTO LoggedSources (BeginTimestamp,BeginMilliseconds,SrcParmsType,SrcPluginID,"
                  "SrcDeviceNumber,SrcInputNumber,SrcSuppNumber,HasAction) VALUES (?,0,18,196608,1,2,?,1)");
  Statement action(database, "INSERT INTO LoggedActions VALUES (?,0,0,768,65536,1,?,0)");
  Statement end(database, "UPDATE LoggedSources SET EndTimestamp=?, EndMilliseconds=0 WHERE LogID=?");
  Statement metadata(database, "INSERT INTO MetadataEvent (EventID,Timestamp,Milliseconds,SourceID) VALUES (?,?,0,?)");
  Statement pair(database, "INSERT INTO Metadata VALUES (?,?,?)");

  // Holds the LoggedSources row that each rule began last, so that its end can update it: change
  // 16 ends the row that change 0 inserted for rule 1.
  std::array<std::int64_t, LoggingEvents> openRows{};
  database.Run("PRAGMA cache_size=4096; BEGIN");
  for (int change = 0; change < changes; ++change) {
    const int rule = 1 + change % LoggingEvents;
    const std::int64_t time = FirstTime + change;
    std::int64_t& row = openRows.at(static_cast<std::size_t>(rule - 1));
    if (change / LoggingEvents % 2 == 0) {
      row = begin.Run(time, rule);
      action.Run(row, rule);
    } else {
      end.Run(time, row);
    }
    // The shift is done in 64 bits and then cut to a signed 32-bit number, so only the low four
    // bits of the rule survive. Rule 3 gives 0x30030102, rule 8 a negative number, and rule 16
    // just 0x30102.
    const std::int64_t owner = metadata.Run(row, time, static_cast<std::int32_t>(std::int64_t{rule} << 28 | 0x30102));
    for (const auto& [key, value] : Pairs) pair.Run(owner, key, value);
    // A new transaction opens at once, so the final COMMIT has one to close even when the changes
    // are a multiple of 6,000.
    if ((change + 1) % ChangesPerTransaction == 0) database.Run("COMMIT; BEGIN");
  }
  database.Run("COMMIT");
}

int PrintStatesBare(int events) {
  tinyxml2::XMLDocument document;
  document.InsertEndChild(document.NewDeclaration());
  tinyxml2::XMLElement* list =
      document.InsertEndChild(document.NewElement("hxRoot"))->ToElement()->InsertNewChildElement("Events");
  list->SetAttribute("ID", 655360);
  for (int id = 1; id <= events; ++id) {
    tinyxml2::XMLElement* event = list->InsertNewChildElement("Event");
    event->SetAttribute("ID", id);
    event->SetAttribute("Triggered", 0);
  }
  tinyxml2::XMLPrinter printer(nullptr, /*compact=*/true);
  document.Accept(&printer);
  // CStrSize counts the terminating null as well.
  return printer.CStrSize();
}

int SearchBare(int rule, std::int64_t start, std::int64_t end) {
  const standin::Database database;
  Statement search(database,
                   "SELECT DISTINCT s.LogID, s.BeginTimestamp, s.EndTimestamp, s.BeginMilliseconds, s.EndMilliseconds, "
                   "e.LogID, e.Timestamp, e.Milliseconds, m.Metaname, m.Metavalue FROM LoggedSources s "
                   "LEFT JOIN MetadataEvent e ON s.LogID=e.EventID LEFT JOIN Metadata m ON m.LogID=e.LogID "
                   "WHERE s.SrcParmsType=?1 AND s.SrcPluginID=?2 AND s.SrcDeviceNumber=?3 AND s.SrcInputNumber=?4 "
                   "AND s.SrcSuppNumber=?5 AND ((s.BeginTimestamp<=?7 AND s.EndTimestamp>=?6) "
                   "OR (s.BeginTimestamp>=?6 AND s.BeginTimestamp<=?7 AND s.EndTimestamp IS NULL))");
  // A source with an end matches when it overlaps the time from ?6 to ?7. One without an end fails
  // that comparison, as NULL is never true, and matches only if it began within that time.
  sqlite3_stmt* query = search.Bind(18, 196608, 1, 2, rule, start, end);
  int rows = 0;
  for (; sqlite3_step(query) == SQLITE_ROW; ++rows) {
    // Reading the columns makes SQLite deliver the values, which a caller of a real search would
    // need too.
    for (int column = 0; column < 8; ++column) sqlite3_column_int64(query, column);
    for (int column = 8; column < 10; ++column) sqlite3_column_text(query, column);
  }
  return rows;
}

}  // namespace bench
