#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <sqlite3.h>

namespace hx_server::sqlite {

// Owns one prepared statement. Results are SQLite's codes. It must not outlive its connection, and the two are used by
// one thread at a time.
class statement {
 public:
  explicit statement(sqlite3* database) : database_(database) {}

  // Replaces whatever was prepared before.
  int prepare(std::string_view sql);
  void finalize() { handle_.reset(); }
  bool valid() const { return handle_ != nullptr; }

  // Parameters count from 1. A text ends at its first zero byte. It is not copied, and must last until the final step.
  int bind_text(int index, const std::string& text);
  int bind_int64(int index, std::int64_t value);
  int bind_null(int index);

  int step();

  // The bindings stay.
  void reset();

  // Steps once and returns the number of columns, also when there is no row. A failure finalizes and returns 0.
  int next();

  int column_count() const;

  // Columns count from 0, and NULL reads as 0. An index outside the result throws std::out_of_range.
  std::int64_t column_int64(int index) const;
  std::int32_t column_int(int index) const;

  // Empty for NULL or an index outside the result. Valid until the statement moves on.
  std::string_view column_text(int index) const;
  std::string_view column_name(int index) const;
  std::string_view column_decltype(int index) const;

 private:
  bool has_column(int index) const { return index >= 0 && index < column_count(); }

  sqlite3* database_;
  std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)> handle_{nullptr, sqlite3_finalize};
};

}  // namespace hx_server::sqlite
