#include "db/sqlite/database_connection.h"

#include "db/sqlite/statement.h"
#include "support/unit_test.h"

namespace test {
namespace {

using namespace hx_server::sqlite;
using Sqlite = UnitTest;

constexpr int Create = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;

TEST_F(Sqlite, ATableMustHaveExactlyItsColumns) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},
      {"CREATE TABLE things (Id INTEGER, Name TEXT)", true},
      {"CREATE TABLE Things (Id INTEGER, name TEXT)", false},
      {"CREATE TABLE Things (Id INTEGER, Name BLOB)", false},
      {"CREATE TABLE Things (Name TEXT, Id INTEGER)", false},
      {"CREATE TABLE Things (Id INTEGER)", false},
      {"CREATE TABLE Things (Id INTEGER, Name TEXT, More TEXT)", false},
  };
  for (const auto& [existing, valid] : cases) {
    database_connection connection;
    connection.open(":memory:", Create);
    connection.exec(existing.c_str());
    EXPECT_EQ(connection.ensure_table({"Things", true, {{"Id"}, {"Name", "TEXT"}}}), valid) << existing;
  }
}

TEST_F(Sqlite, OnlyADatabaseWithoutAWriteAheadLogIsRebuilt) {
  for (const auto& [mode, pageSize] : {std::pair{"delete", 4096}, {"wal", 1024}}) {
    database_connection connection;
    connection.open(mode, Create);
    EXPECT_EQ(connection.open("other", Create), SQLITE_ERROR);
    connection.exec(Fill("PRAGMA page_size=1024; CREATE TABLE t (a); PRAGMA journal_mode={}", mode).c_str());
    EXPECT_TRUE(connection.tune());
    EXPECT_EQ(connection.pragma_text("journal_mode"), "wal");
    EXPECT_EQ(connection.page_size(), pageSize);
  }
}

TEST_F(Sqlite, AFailedStepLeavesAnEmptyStatementWithoutColumns) {
  database_connection connection;
  connection.open(":memory:", Create);
  statement query(connection.handle());
  ASSERT_EQ(query.prepare("SELECT abs(-9223372036854775807 - 1)"), SQLITE_OK);
  EXPECT_EQ(query.next(), 0);
  EXPECT_FALSE(query.valid());
  EXPECT_EQ(query.column_text(0), "");
  EXPECT_THROW(query.column_int64(0), std::out_of_range);
}

}  // namespace
}  // namespace test
