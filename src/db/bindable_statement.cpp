/*
 * Runs a prepared SQLite statement again and again with new values; StepAndCount reports failure
 * as an empty result, while the other methods throw.
 */
#include "db/bindable_statement.h"

#include <stdexcept>

namespace quillon {

BindableSqlStatementBase::BindableSqlStatementBase(database_connection& connection, std::string_view sql)
    : Connection(connection), Statement(connection.handle()) {
  if (Statement.prepare(sql) != SQLITE_OK) throw std::runtime_error("Preparing bindable sql statement failed.");
}

void BindableSqlStatementBase::BindAt(int index, std::optional<std::int64_t> number) {
  Check(number ? Statement.bind_int64(index, *number) : Statement.bind_null(index));
}

std::optional<std::int64_t> BindableSqlStatementBase::StepAndCount() {
  std::optional<std::int64_t> count;
  const int result = Statement.step();
  if (result == SQLITE_ROW) count = Statement.column_int64(0);
  // A statement without result columns is one that writes; a query that ends here found no row.
  if (result == SQLITE_DONE) count = Statement.column_count() == 0 ? Connection.changes() : 0;
  // Comes last, because a reset discards the row that the count is read from.
  Statement.reset();
  return count;
}

bool BindableSqlStatementBase::NextRow() {
  const int result = Statement.step();
  if (result != SQLITE_ROW && result != SQLITE_DONE) Check(result);
  return result == SQLITE_ROW;
}

void BindableSqlStatementBase::Check(int result) const {
  if (result != SQLITE_OK) throw std::runtime_error(Connection.errmsg());
}

}  // namespace quillon
