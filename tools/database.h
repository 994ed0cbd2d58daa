#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>

namespace standin {

// A connection of an outsider to the plug-in's database. Failures throw std::runtime_error.
class Database {
 public:
  explicit Database(const std::string& path = "quillon.db");

  // Runs the statements. Each row is one text, its columns joined by '|' and NULL written as nothing.
  std::vector<std::string> Run(const std::string& sql) const;

  // The first column of the first row.
  std::int64_t Number(const std::string& sql) const { return std::stoll(Run(sql).at(0)); }

  // Creates the tables and indexes of the event log, as an earlier run would have left them.
  void CreateSchema() const;

  sqlite3* Handle() const { return Connection.get(); }

 private:
  std::unique_ptr<sqlite3, decltype(&sqlite3_close)> Connection{nullptr, sqlite3_close};
};

// A table n with the numbers 1 to count in its column i, to stand before an INSERT or a SELECT.
std::string WithNumbers(std::int64_t count);

}  // namespace standin
