#include <future>

#include "database.h"
#include "db/db_manager.h"
#include "support/unit_test.h"

namespace test {
namespace {

constexpr std::uint32_t DayMs = 86'400'000;

class DailyPurge : public UnitTest {
 protected:
  DailyPurge() { Manager.IsOpen(); }
  ~DailyPurge() override { Manager.Close(); }

  void Open() {
    DispatchOutput none;
    Manager.OnOpen(none);
  }

  // How many purges the next message brings with it.
  std::size_t PurgesAt(std::uint32_t tick) {
    Host.Clear();
    Clock.Tick = tick;
    Drain();
    return Host.Count("Purge complete");
  }

  // The check follows each message, so it has been made for the first of two once the second is committed.
  void Drain() {
    const MetadataEventRecord record{.Time = Sunday, .Items = {{.Key = "k"}}};
    Manager.PostMetadataMessages({record, record});
    Rows += 2;
    ASSERT_TRUE(Eventually([&] { return Log.Number("SELECT count(*) FROM MetadataEvent") == Rows; }));
  }

  CDBManager Manager{Clock};
  std::future<bool> Worker = std::async(std::launch::async, [this] { return Manager.WorkerMain(); });
  standin::Database Log;
  std::int64_t Rows = 0;
};

TEST_F(DailyPurge, RunsOnceADayAcrossTheWrapOfTheTickOnceTheCasesAreKnown) {
  EXPECT_EQ(PurgesAt(DayMs + 1), 0);
  Clock.Tick = 0;
  Open();
  EXPECT_EQ(PurgesAt(DayMs), 0);
  EXPECT_EQ(PurgesAt(DayMs + 1), 1);
  EXPECT_EQ(PurgesAt(UINT32_MAX), 1);
  EXPECT_EQ(PurgesAt(DayMs - 1), 0);
  EXPECT_EQ(PurgesAt(DayMs), 1);
}

TEST_F(DailyPurge, ASearchCanStartItToo) {
  Open();
  Clock.Tick = DayMs + 1;
  Manager.ProcessSearchRequest(1, Search(0, 1, Door(1)));
  EXPECT_TRUE(Host.WaitFor("Purge complete"));
}

TEST_F(DailyPurge, LoweringTheAgePurgesAtOnceAndRestartsTheDay) {
  Open();
  Clock.Tick = 5000;
  Manager.HandleConfigUpdate(Delta("", "MaximumLogAge='31'"));
  Manager.HandleConfigUpdate(Delta("", "MaximumLogAge='31'"));
  Manager.HandleConfigUpdate(Delta("", "MaximumLogAge='20'"));
  Drain();
  EXPECT_EQ(Host.Count("Database vacuum complete"), 1);
  EXPECT_EQ(PurgesAt(DayMs + 5000), 0);
  EXPECT_EQ(PurgesAt(DayMs + 5001), 1);
}

TEST_F(DailyPurge, IsOffWithAnAgeOfZero) {
  Open();
  Manager.HandleConfigUpdate(Delta("", "MaximumLogAge='0'"));
  Drain();
  EXPECT_EQ(PurgesAt(2 * DayMs), 0);
}

TEST_F(DailyPurge, DoesNotStartOnceClosingHasBegun) {
  Open();
  Manager.BeginClosing();
  Manager.HandleConfigUpdate(Delta("", "MaximumLogAge='1'"));
  Drain();
  EXPECT_EQ(Host.Count("Purging"), 0);
  EXPECT_EQ(PurgesAt(2 * DayMs), 0);
}

// A purge on the test's own thread, with a connection that the test can hook into.
class RunningPurge : public UnitTest {
 protected:
  RunningPurge() {
    Log.CreateSchema();
    Connection.open("quillon.db", SQLITE_OPEN_READWRITE);
  }

  void LogExpired(int count) const {
    Log.Run(standin::WithNumbers(count) + "INSERT INTO LoggedSources (BeginTimestamp) SELECT i FROM n");
  }

  void Purge(bool vacuum) {
    struct IdleQueue : pt::msgqueue {
      using msgqueue::msgqueue;
      void msghandler(pt::message&) override {}
    } queue(1);
    DbGrowthTracker tracker;
    std::atomic<bool> truncationDue = false;
    EventStore store(Connection, tracker, queue, Closing, truncationDue);
    CEventLinkages linkages(Clock);
    hx::cases::CBookmarkEvents bookmarks(linkages);
    bookmarks.ApplyCases(nullptr);
    EventMsgPurge({{}, "quillon.db", vacuum}, bookmarks, Clock).Execute(store);
  }

  const standin::Database Log;
  std::atomic<bool> Closing = false;
  database_connection Connection;
};

TEST_F(RunningPurge, EndsWithTheSliceInWhichClosingBegins) {
  LogExpired(12'000);
  const auto beginClosing = [](void* flag, int, const char*, const char*, sqlite3_int64) {
    *static_cast<std::atomic<bool>*>(flag) = true;
  };
  sqlite3_update_hook(Connection.handle(), beginClosing, &Closing);
  Purge(/*vacuum=*/true);
  EXPECT_EQ(Log.Number("SELECT count(*) FROM LoggedSources"), 7000);
  EXPECT_EQ(Host.Count("vacuum"), 0);
}

TEST_F(RunningPurge, WaitsOutAShortSearchAfterEverySliceSoThatItsLogStaysSmall) {
  LogExpired(50'000);
  struct Searcher {
    void BeginSearch() {
      if (Search.valid()) Search.get();
      Reader.Run("BEGIN; SELECT count(*) FROM LoggedSources");
      Search = std::async(std::launch::async, [this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the length of the search
        Reader.Run("COMMIT");
      });
    }

    standin::Database Reader;
    std::future<void> Search;
    std::vector<int> PagesInLog;
  } searcher;
  const auto afterCommit = [](void* context, sqlite3*, const char*, int pages) {
    static_cast<Searcher*>(context)->PagesInLog.push_back(pages);
    static_cast<Searcher*>(context)->BeginSearch();
    return SQLITE_OK;
  };
  sqlite3_wal_hook(Connection.handle(), afterCommit, &searcher);
  Purge(/*vacuum=*/false);
  ASSERT_THAT(searcher.PagesInLog, SizeIs(10));
  EXPECT_THAT(searcher.PagesInLog, Each(Lt(2 * searcher.PagesInLog.front())));
  EXPECT_EQ(std::filesystem::file_size("quillon.db-wal"), 0);
}

}  // namespace
}  // namespace test
