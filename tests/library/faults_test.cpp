#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "library/library_test.h"

namespace test {
namespace {

using Faults = LibraryTest;

// Every event below ends one second after it began.
const std::string MisplacedEnds = "SELECT LogID FROM LoggedSources WHERE EndTimestamp != BeginTimestamp + 1";

TEST_F(Faults, AKillAtAnyMomentLeavesAWholeConfigurationAndEveryCommittedRow) {
  // Version n of the configuration gives every event a pre-alarm of n.
  constexpr int Doors = 20;
  const auto version = [](int number) {
    std::string events;
    for (int id = 1; id <= Doors; ++id)
      events += Event(Fill("ID='{}' Log='1' PreAlarm='{}'", id, number), Door(id), Relay(id));
    return events;
  };
  WriteConfiguration(version(0));

  // What the child has seen, in memory that outlives it.
  struct Seen {
    std::atomic<int> Version;
    std::atomic<std::int64_t> Rows;
  };
  Seen& seen = *new (mmap(nullptr, sizeof(Seen), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0)) Seen{};
  const auto workUntilKilled = [&] {
    Start();
    const Database reader;
    for (int next = seen.Version + 1;; ++next) {
      Received.Clear();
      for (int count = 0; count < 100; ++count)
        Host.Alarm(DoorAlarm(1 + count / 2 % Doors, count % 2 == 0, Now + count));
      Host.Configure(Delta(version(next)));
      if (!Received.WaitFor(Fill("PreAlarm=\"{}\"", next))) _exit(1);
      seen.Version = next;
      seen.Rows = reader.Number("SELECT count(*) FROM LoggedSources");
    }
  };

  std::mt19937 random(std::random_device{}());
  for (int round = 0; round < 25; ++round) {
    const int before = seen.Version;
    const pid_t child = fork();
    if (child == 0) workUntilKilled();
    // Every other round is well under way when it ends. The others may die while they open the files.
    EXPECT_TRUE(Eventually([&] { return round % 2 == 0 || seen.Version > before + 1; }));
    std::this_thread::sleep_for(std::chrono::microseconds(random() % 20'000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);

    Received.Clear();
    Start();
    Host.Stop();
    ASSERT_THAT(LogOf(Received, 50), IsEmpty());
    const auto eventsOfVersion = [&](int number) {
      const Texts sent = Received.Texts(Channel::Configuration);
      return Occurrences(sent.at(0) + sent.at(1), Fill("PreAlarm=\"{}\"", number));
    };
    ASSERT_THAT((std::array{eventsOfVersion(seen.Version), eventsOfVersion(seen.Version + 1)}),
                UnorderedElementsAre(0, Doors));
    ASSERT_THAT(Query("PRAGMA integrity_check"), ElementsAre("ok"));
    ASSERT_GE(Database().Number("SELECT count(*) FROM LoggedSources"), seen.Rows);
    ASSERT_EQ(Query("SELECT count(*) FROM LoggedSources"), Query("SELECT count(*) FROM LoggedActions"));
  }
  EXPECT_GT(seen.Rows, 0);
  EXPECT_THAT(Query(MisplacedEnds), IsEmpty());
}

TEST_F(Faults, AFullDiskCostsItsOwnRowsAndNothingElse) {
  WriteConfiguration(LoggedDoors(3));
  Start();
  Host.Alarm(DoorAlarm(1, true, 10));
  ASSERT_TRUE(Becomes("SELECT count(*) FROM LoggedSources", 1));
  const std::string configuration = ReadFile("quillon.xml");
  {
    const FullDisk disk(100);
    Host.Alarm(DoorAlarm(2, true, 20));
    EXPECT_TRUE(Received.WaitFor("Failed database operation: finishing current active transaction"));
    Host.Configure(Delta("", "MinimumFreeBytes='5'"));
    EXPECT_TRUE(Received.WaitFor("MinimumFreeBytes=\"5\""));
  }
  EXPECT_THAT(Plain(Received.Texts(Channel::Status)), Contains(RelayCommand(2, true, 20, 2)));
  EXPECT_THAT(LogOf(Received), Contains("75 Failed to save config file quillon.xml: write error 27"));
  EXPECT_EQ(ReadFile("quillon.xml"), configuration);

  Host.Alarm(DoorAlarm(3, true, 30));  // It takes the number of the lost row.
  Host.Alarm(DoorAlarm(2, false, 21));
  Host.Alarm(DoorAlarm(1, false, 11));
  Finish();
  EXPECT_THAT(Query("SELECT LogID, BeginTimestamp, EndTimestamp FROM LoggedSources; PRAGMA integrity_check"),
              ElementsAre("1|10|11", "2|30|", "ok"));
}

TEST_F(Faults, CloseMakesGoodASaveThatFailed) {
  WriteConfiguration(LoggedDoors(1));
  Start();
  {
    const FullDisk disk(100);
    Host.Configure("<hxRoot Delta='0'>" + Cases("late", "") + "</hxRoot>");
    ASSERT_TRUE(Received.WaitFor("Failed to save config file"));
  }
  Host.Stop();
  EXPECT_THAT(ReadFile("quillon.xml"), AllOf(HasSubstr("<Case ID=\"late\""), HasSubstr("<Event ID=\"1\"")));
}

TEST_F(Faults, WhenThatFailsTooUnloadDoesNotSaveTheClearedConfiguration) {
  WriteConfiguration(LoggedDoors(1));
  Start();
  {
    const FullDisk disk(100);
    Host.Configure(Delta(""));
    ASSERT_TRUE(Received.WaitFor("Failed to save config file"));
    Host.Plugin.Close();
  }
  Host.Stop();
  EXPECT_THAT(ReadFile("quillon.xml"), HasSubstr("<Event "));
}

}  // namespace
}  // namespace test
