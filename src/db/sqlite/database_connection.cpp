#include "db/sqlite/database_connection.h"

#include <cstdlib>
#include <exception>

#include "db/sqlite/statement.h"

namespace hx_server::sqlite {
namespace {

// SQLite is C code that no exception may cross, so a std::exception becomes an error of the
// running statement. The user data is the address that create_function registered.
void sql_function_trampoline(sqlite3_context* context, int count, sqlite3_value** arguments) noexcept {
  try {
    static_cast<sql_function*>(sqlite3_user_data(context))->call(context, {arguments, static_cast<std::size_t>(count)});
  } catch (const std::exception& error) {
    sqlite3_result_error(context, error.what(), -1);
  }
}

std::string create_table_sql(const table_definition& table) {
  std::string sql = "CREATE TABLE " + table.name + " (";
  for (const auto& column : table.columns) {
    const bool first = &column == &table.columns.front();
    sql.append(first ? "" : ", ").append(column.name).append(" ").append(column.type);
    // SQLite accepts AUTOINCREMENT only on an INTEGER PRIMARY KEY, so the first column must have
    // that type. It keeps the ids of deleted rows from being given out again.
    if (first && table.automatic_key) sql += " PRIMARY KEY AUTOINCREMENT";
  }
  return sql + ");";
}

}  // namespace

int database_connection::open(const std::string& path, int flags) {
  if (handle_ != nullptr) return SQLITE_ERROR;
  sqlite3* opened = nullptr;
  const int result = sqlite3_open_v2(path.c_str(), &opened, flags | SQLITE_OPEN_NOMUTEX, nullptr);
  // SQLite can hand out a handle even when opening fails, and that one must be closed too, so it
  // is stored before the result is looked at.
  handle_.reset(opened);
  if (result != SQLITE_OK) close();
  return result;
}

void database_connection::close() {
  handle_.reset();
  page_size_ = 0;
  busy_timeout_ = {};
}

void database_connection::busy_timeout(std::chrono::milliseconds timeout) {
  // Kept so that checkpoint can restore it.
  busy_timeout_ = timeout;
  sqlite3_busy_timeout(handle(), static_cast<int>(timeout.count()));
}

int database_connection::exec(const char* sql) {
  return handle_ != nullptr ? sqlite3_exec(handle(), sql, nullptr, nullptr, nullptr) : SQLITE_ERROR;
}

int database_connection::checkpoint(int mode) {
  const std::chrono::milliseconds usual = busy_timeout_;
  // With no timeout, a checkpoint that meets a lock reports busy at once instead of waiting. This
  // call overwrites busy_timeout_, hence the copy taken before it.
  busy_timeout({});
  const int result = sqlite3_wal_checkpoint_v2(handle(), "main", mode, nullptr, nullptr);
  busy_timeout(usual);
  return result;
}

// SQLite keeps the address of the function object, which must therefore outlive the connection.
bool database_connection::create_function(const char* name, int argument_count, sql_function& function) {
  return handle_ != nullptr && sqlite3_create_function(handle(), name, argument_count, SQLITE_UTF8, &function,
                                                       sql_function_trampoline, nullptr, nullptr) == SQLITE_OK;
}

hx::PageInfo database_connection::page_stats() {
  return {pragma_number("page_count"), pragma_number("freelist_count")};
}

std::int64_t database_connection::page_size() {
  // Zero means not yet known, so a reading of 0 is tried again on the next call.
  if (page_size_ == 0) page_size_ = pragma_number("page_size");
  return page_size_;
}

std::string database_connection::pragma_text(std::string_view name) {
  statement query(handle());
  query.prepare("PRAGMA " + std::string(name));
  query.next();
  // Copied, because the column's text does not outlast the query.
  return std::string(query.column_text(0));
}

std::int64_t database_connection::pragma_number(std::string_view name) {
  return std::strtoll(pragma_text(name).c_str(), nullptr, 10);
}

bool database_connection::tune() {
  // The order counts: a new page size reaches an existing file only through VACUUM, and cannot be
  // changed once the journal is in WAL mode.
  if (!is_wal() && exec("PRAGMA page_size=4096;VACUUM;PRAGMA journal_mode=wal;") != SQLITE_OK) return false;
  // The cache size is not stored in the file, so each connection sets it. It counts pages: 4096
  // pages of 4096 bytes are 16 MiB.
  return exec("PRAGMA cache_size=4096;") == SQLITE_OK;
}

std::optional<bool> database_connection::table_exists(const std::string& name) {
  statement query(handle());
  // A count always yields one row, so anything else is a failure. It is kept apart from a missing
  // table, which ensure_table would go on to create.
  const bool answered =
      query.prepare("select count(*) from sqlite_master where type='table' and name like ?") == SQLITE_OK &&
      query.bind_text(1, name) == SQLITE_OK && query.step() == SQLITE_ROW;
  return answered ? std::optional(query.column_int64(0) > 0) : std::nullopt;
}

bool database_connection::ensure_table(const table_definition& table) {
  const std::optional<bool> exists = table_exists(table.name);
  if (!exists || (!*exists && exec(create_table_sql(table).c_str()) != SQLITE_OK)) return false;

  statement query(handle());
  // Run for its description rather than its rows: the column names and declared types are there
  // even when nothing matches.
  query.prepare("SELECT * FROM " + table.name + " WHERE " + std::string(table.columns.front().name) + "=0;");
  // A surplus column fails the check just as a missing one does.
  if (query.next() != std::ssize(table.columns)) return false;
  int index = 0;
  for (const auto& column : table.columns) {
    if (query.column_name(index) != column.name || query.column_decltype(index) != column.type) return false;
    ++index;
  }
  return true;
}

}  // namespace hx_server::sqlite
