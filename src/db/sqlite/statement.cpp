#include "db/sqlite/statement.h"

#include <stdexcept>

namespace hx_server::sqlite {
namespace {

std::string_view or_empty(const char* text) { return text != nullptr ? text : ""; }

}  // namespace

int statement::prepare(std::string_view sql) {
  if (database_ == nullptr) return SQLITE_ERROR;
  sqlite3_stmt* prepared = nullptr;
  const int result = sqlite3_prepare_v2(database_, sql.data(), static_cast<int>(sql.size()), &prepared, nullptr);
  handle_.reset(prepared);
  return result;
}

int statement::bind_text(int index, const std::string& text) {
  return sqlite3_bind_text(handle_.get(), index, text.c_str(), -1, SQLITE_STATIC);
}

int statement::bind_int64(int index, std::int64_t value) { return sqlite3_bind_int64(handle_.get(), index, value); }

int statement::bind_null(int index) { return sqlite3_bind_null(handle_.get(), index); }

int statement::step() { return sqlite3_step(handle_.get()); }

void statement::reset() { sqlite3_reset(handle_.get()); }

int statement::next() {
  if (!valid()) return 0;
  const int result = step();
  if (result != SQLITE_ROW && result != SQLITE_DONE) finalize();
  return column_count();
}

int statement::column_count() const { return sqlite3_column_count(handle_.get()); }

std::int64_t statement::column_int64(int index) const {
  if (!has_column(index)) throw std::out_of_range("Column is out of range.");
  return sqlite3_column_int64(handle_.get(), index);
}

std::int32_t statement::column_int(int index) const { return static_cast<std::int32_t>(column_int64(index)); }

std::string_view statement::column_text(int index) const {
  return has_column(index) ? or_empty(reinterpret_cast<const char*>(sqlite3_column_text(handle_.get(), index))) : "";
}

std::string_view statement::column_name(int index) const {
  return has_column(index) ? or_empty(sqlite3_column_name(handle_.get(), index)) : "";
}

std::string_view statement::column_decltype(int index) const {
  return has_column(index) ? or_empty(sqlite3_column_decltype(handle_.get(), index)) : "";
}

}  // namespace hx_server::sqlite
