#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "db/sqlite/database_connection.h"
#include "db/sqlite/statement.h"

namespace quillon {

using hx_server::sqlite::database_connection;

// A row's number in LoggedSources or MetadataEvent. The first is 1, so 0 stands for none.
using LogId = std::int64_t;

// The database holds 32-bit IDs as signed numbers, and must be asked in the same form.
inline std::int32_t StoredId(std::uint32_t id) { return static_cast<std::int32_t>(id); }

// A statement that is prepared once and run many times. The connection must outlive it.
class BindableSqlStatementBase {
 public:
  // Throws std::runtime_error when the text cannot be prepared.
  BindableSqlStatementBase(database_connection& connection, std::string_view sql);

  // Starts a new run with these values for ?1, ?2 and so on. Texts must last until the run ends. Throws
  // std::runtime_error when a value cannot be bound.
  template <typename... Values>
  BindableSqlStatementBase& Bind(const Values&... values) {
    Statement.reset();
    [[maybe_unused]] int index = 0;
    (BindAt(++index, values), ...);
    return *this;
  }

  void BindAt(int index, const std::string& text) { Check(Statement.bind_text(index, text)); }
  void BindAt(int index, std::int64_t number) { Check(Statement.bind_int64(index, number)); }
  void BindAt(int index, std::optional<std::int64_t> number);
  void BindAt(int index, std::same_as<std::uint32_t> auto id) = delete;  // See StoredId.

  // Runs to the first row or the end. The result is that row's first column, or else the number of changed rows for a
  // statement that writes and 0 for a query; nothing when it fails.
  std::optional<std::int64_t> StepAndCount();

  // Moves to the next row; false after the last. Throws std::runtime_error when the statement fails.
  bool NextRow();

  const hx_server::sqlite::statement& Row() const { return Statement; }

 private:
  void Check(int result) const;

  database_connection& Connection;
  hx_server::sqlite::statement Statement;
};

}  // namespace quillon
