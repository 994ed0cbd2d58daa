#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

namespace hx {

struct PageInfo {
  std::int64_t PageCount = 0;
  std::int64_t FreelistCount = 0;
};

// The size of a database. A figure that cannot be read is 0.
class IDatabaseConnection {
 public:
  virtual ~IDatabaseConnection() = default;
  virtual PageInfo page_stats() = 0;
  virtual std::int64_t page_size() = 0;
};

}  // namespace hx

namespace hx_server::sqlite {

// A scalar SQL function. An exception fails the statement that called it.
class sql_function {
 public:
  virtual ~sql_function() = default;
  virtual void call(sqlite3_context* context, std::span<sqlite3_value*> arguments) = 0;
};

// The names are trusted: they go into SQL as they are.
struct table_definition {
  struct column {
    std::string_view name;
    std::string_view type = "INTEGER";
  };

  std::string name;
  bool automatic_key = false;  // The first column numbers the rows, and never repeats a number.
  std::vector<column> columns;
};

// Owns one database handle, for one thread at a time. It never logs; integer results are SQLite's codes.
class database_connection : public hx::IDatabaseConnection {
 public:
  // There is no counterpart: the host may share the library, so it is never shut down.
  static int initialize() { return sqlite3_initialize(); }
  static const char* libversion() { return sqlite3_libversion(); }

  // Fails, and changes nothing, when a database is open already.
  int open(const std::string& path, int flags);
  void close();
  sqlite3* handle() const { return handle_.get(); }

  // How long a statement waits for another connection's lock before it fails as busy.
  void busy_timeout(std::chrono::milliseconds timeout);

  // Runs one or more statements and discards their rows.
  int exec(const char* sql);

  // Copies the write-ahead log into the database, in one of SQLite's modes. It waits for no other connection.
  int checkpoint(int mode);

  // The file that is open, behind every symbolic link. Its companions lie beside it.
  std::string filename() const { return sqlite3_db_filename(handle(), "main"); }

  std::int64_t last_insert_rowid() const { return sqlite3_last_insert_rowid(handle()); }
  std::int64_t changes() const { return sqlite3_changes64(handle()); }
  bool in_transaction() const { return sqlite3_get_autocommit(handle()) == 0; }
  int errcode() const { return sqlite3_errcode(handle()); }
  std::string errmsg() const { return sqlite3_errmsg(handle()); }

  // The function must outlive every statement that calls it.
  bool create_function(const char* name, int argument_count, sql_function& function);

  hx::PageInfo page_stats() override;
  std::int64_t page_size() override;

  // The value of a setting such as "cache_size"; empty when it cannot be read.
  std::string pragma_text(std::string_view name);

  // Converts the database to a write-ahead log with 4096-byte pages unless it has one, and sets the cache size.
  bool tune();

  // Creates the table if it is missing. True when it then has exactly these columns, in order, letter case and type.
  // When a statement fails on the way, errcode says why.
  bool ensure_table(const table_definition& table);

 private:
  std::int64_t pragma_number(std::string_view name);
  bool is_wal() { return pragma_text("journal_mode") == "wal"; }
  std::optional<bool> table_exists(const std::string& name);  // nothing when the query fails

  std::unique_ptr<sqlite3, decltype(&sqlite3_close_v2)> handle_{nullptr, sqlite3_close_v2};
  std::int64_t page_size_ = 0;
  std::chrono::milliseconds busy_timeout_{0};
};

}  // namespace hx_server::sqlite
