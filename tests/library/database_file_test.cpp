#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

#include "library/library_test.h"

namespace test {
namespace {

namespace fs = std::filesystem;

// While it lives, each of SQLite's reads in this process fails if the condition holds for its offset.
class FailingReads {
 public:
  explicit FailingReads(std::function<bool(off_t)> condition) {
    Fails = std::move(condition);
    Vfs->xSetSystemCall(Vfs, "pread64", reinterpret_cast<sqlite3_syscall_ptr>(&Read));
  }
  ~FailingReads() { Vfs->xSetSystemCall(Vfs, "pread64", nullptr); }

 private:
  static ssize_t Read(int descriptor, void* buffer, std::size_t size, off_t offset) {
    if (!Fails(offset)) return pread(descriptor, buffer, size, offset);
    errno = EIO;
    return -1;
  }

  static inline std::function<bool(off_t)> Fails;
  sqlite3_vfs* Vfs = sqlite3_vfs_find(nullptr);
};

class DatabaseFile : public LibraryTest {
 protected:
  static Texts Files() {
    Texts names;
    for (const fs::directory_entry& entry : fs::directory_iterator(".")) names.push_back(entry.path().filename());
    return names;
  }

  static void WriteOneRow(const std::string& journalMode) {
    Database().CreateSchema();
    Query("INSERT INTO LoggedSources (BeginTimestamp) VALUES (7); PRAGMA journal_mode=" + journalMode);
  }

  // After a start that failed.
  void ExpectOnlyTheReason(const std::string& reason) {
    EXPECT_EQ(Host.Stop(), (Outcome{0, -6}));
    EXPECT_THAT(LogOf(Received, 100),
                Contains("100 Low level database engine error when opening database connection - " + reason));
    EXPECT_EQ(Received.Count("Invalid") + Received.Count("Renaming"), 0);
    Received.Clear();
  }
};

TEST_F(DatabaseFile, ANewOneHasTheSchemaOfExistingOnes) {
  WriteConfiguration("");
  Start();
  EXPECT_THAT(
      LogOf(Received),
      ElementsAre("25 Loaded config and event linkages.",
                  "25 Opening/creating database in location: " + (fs::current_path() / "quillon.db").string(),
                  StartsWith("25 SQLite Version: 3."), "25 Validating database schema", "25 Database page_size=4096\n",
                  "25 Database cache_size=4096\n", "25 Database wal_autocheckpoint=1000 pages\n",
                  "25 Not enough data in the quillon database (LoggedSources) to estimate average usage",
                  "25 Not enough data in the quillon database (MetadataEvent) to estimate average usage"));
  const Database existing("existing.db");
  existing.CreateSchema();
  const std::string schema = "PRAGMA journal_mode; SELECT sql FROM sqlite_master ORDER BY name";
  EXPECT_EQ(Query(schema), existing.Run(schema));
}

TEST_F(DatabaseFile, AnExistingOneIsOpenedThroughItsLinkAndSeedsTheGrowthEstimate) {
  const std::string real = fs::absolute("real.db");
  Database(real).CreateSchema();
  Database(real).Run(WithNumbers(25) +
                     "INSERT INTO LoggedSources (BeginTimestamp, EndTimestamp) SELECT 7200*i, 7200*i FROM n");
  fs::create_symlink(real, "quillon.db");
  Start();
  EXPECT_THAT(LogOf(Received),
              IsSupersetOf(Texts{"25 Opening/creating database in location: " + real,
                                 "25 Seeding initial per day average usage for database (LoggedSources) "
                                 "growth tracking: 13 records and 4 pages"}));
}

TEST_F(DatabaseFile, OneThatIsNoDatabaseIsMovedAside) {
  WriteFile("quillon.db", std::string(5000, 'x'));
  Start();
  const Texts log = LogOf(Received, 50);
  ASSERT_THAT(
      log, ElementsAre("100 Invalid event database: LoggedSources table",
                       MatchesRegex("50 Renaming existing event database file .*/quillon.db as .*/quillon.db.[0-9]+"),
                       MatchesRegex("100 Creating new event database .*/quillon.db")));
  EXPECT_EQ(ReadFile(log[1].substr(log[1].find(" as ") + 4)), std::string(5000, 'x'));
}

TEST_F(DatabaseFile, OneWithAnotherSchemaIsMovedAsideWithItsCompanions) {
  const Database stillOpen;
  stillOpen.CreateSchema();
  stillOpen.Run("ALTER TABLE Metadata ADD COLUMN More TEXT");
  Start();
  EXPECT_THAT(LogOf(Received), Contains("100 Invalid event database: Metadata table"));
  EXPECT_THAT(Files(), Contains(MatchesRegex(R"(quillon\.db(-wal|-shm)?\.[0-9]+)")).Times(3));
}

TEST_F(DatabaseFile, OneThatIsForbiddenToUsIsMovedAside) {
  WriteOneRow("wal");
  fs::permissions("quillon.db", fs::perms::none);
  fs::permissions(".", fs::perms::all);
  const int user = setfsuid(65534);  // Root may open anything. For others this changes nothing.
  const bool canReachFolder = faccessat(AT_FDCWD, fs::current_path().c_str(), W_OK, AT_EACCESS) == 0;
  if (canReachFolder) Start();
  setfsuid(static_cast<uid_t>(user));
  if (!canReachFolder) GTEST_SKIP() << "The temporary folder is closed to other users.";
  EXPECT_EQ(Received.Count("Creating new event database"), 1);
}

TEST_F(DatabaseFile, MovingAsideReplacesNothingAndTakesRegularFilesOnly) {
  const std::array names = {"quillon.db", "quillon.db-wal", "quillon.db-shm"};
  for (std::size_t second = 0; second < 300; ++second) {
    WriteFile(Fill("{}.{}", names[second % 3], Now + static_cast<int>(second)), "earlier");
  }
  WriteFile("quillon.db", "first");
  Start();
  EXPECT_EQ(ReadFile(Fill("quillon.db.{}", Now + 300)), "first");
  Host.Stop();

  WriteFile("quillon.db", "second");
  mkfifo("quillon.db-shm", S_IRWXU);
  Host.Start();
  EXPECT_EQ(ReadFile(Fill("quillon.db.{}", Now + 301)), "second");
  EXPECT_FALSE(fs::exists(Fill("quillon.db-shm.{}", Now + 301)));
}

TEST_F(DatabaseFile, AFullDiskLeavesAValidOneWhereItIs) {
  for (const char* journalMode : {"wal", "delete"}) {
    fs::remove("quillon.db");
    WriteOneRow(journalMode);
    {
      const FullDisk disk(5000);
      EXPECT_FALSE(Host.Start());
      ExpectOnlyTheReason("disk I/O error");
    }
    Start();
    Host.Stop();
    EXPECT_THAT(Query("SELECT BeginTimestamp FROM LoggedSources"), ElementsAre("7"));
  }
}

TEST_F(DatabaseFile, OneReadErrorAnywhereInTheStartLeavesAValidOneWhereItIs) {
  for (const char* journalMode : {"wal", "delete"}) {
    for (int read = 1;; ++read) {
      SCOPED_TRACE(Fill("{}, read {}", journalMode, read));
      for (const std::string& name : Files()) fs::remove(name);
      WriteOneRow(journalMode);
      int count = 0;
      const FailingReads reads([&](off_t) { return ++count == read; });
      Host.Start();
      Host.Stop();
      if (count < read) break;
      EXPECT_THAT(Query("SELECT BeginTimestamp FROM LoggedSources"), ElementsAre("7"));
    }
  }
  EXPECT_GT(Received.Count("disk I/O error"), 0);
  EXPECT_EQ(Received.Count("Invalid") + Received.Count("Renaming"), 0);
}

TEST_F(DatabaseFile, OneWithAPageThatStaysUnreadableIsMovedAside) {
  WriteOneRow("wal");
  const FailingReads reads([&](off_t offset) { return offset == 4096 && Received.Count("Renaming") == 0; });
  Start();
  Host.Stop();
  EXPECT_EQ(Received.Count("Creating new event database"), 1);
}

TEST_F(DatabaseFile, ALackOfDescriptorsLeavesAValidOneWhereItIs) {
  Start();  // UBSan needs descriptors too when it first meets a type, so it meets them all here.
  Host.Stop();
  std::optional<ResourceLimit> limit;
  Received.Observe([&](const Message& message) {
    if (message.Text.starts_with("Opening/creating")) limit.emplace(RLIMIT_NOFILE, 0);
    if (message.Text.starts_with("Low level") || message.Text.starts_with("Renaming")) limit.reset();
  });
  EXPECT_FALSE(Host.Start());
  ExpectOnlyTheReason("unable to open database file");
}

TEST_F(DatabaseFile, ALockIsWaitedForUntilItGoesOrClosingBegins) {
  WriteOneRow("delete");
  const Database other;
  other.Run("BEGIN EXCLUSIVE");
  Host.Load();
  Host.StartWorker();
  ASSERT_TRUE(Received.WaitFor("Validating"));
  ExpectOnlyTheReason("database is locked");

  auto start = std::async(std::launch::async, [&] { return Host.Start(); });
  EXPECT_EQ(start.wait_for(std::chrono::milliseconds(1500)), std::future_status::timeout);
  other.Run("COMMIT");
  EXPECT_TRUE(start.get());
  EXPECT_THAT(Query("SELECT BeginTimestamp FROM LoggedSources"), ElementsAre("7"));
}

TEST_F(DatabaseFile, ADirectoryIsNeverMoved) {
  fs::create_directory("folder");
  for (const char* name : {"", "folder", "."}) {
    WriteConfiguration("", Fill("DatabaseName='{}'", name));
    Received.Clear();
    EXPECT_FALSE(Host.Start());
    Host.Stop();
    EXPECT_THAT(LogOf(Received, 100),
                ElementsAre(StartsWith("100 Failed to rename invalid event database file"),
                            "100 Failed to recover from invalid database file. Event linking will not be available",
                            "100 Failed to open plugin."));
    EXPECT_THAT(Files(), UnorderedElementsAre("folder", "quillon.xml"));
  }
}

}  // namespace
}  // namespace test
