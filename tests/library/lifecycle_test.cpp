/*
 * Takes the plugin library through load, open, use, close and unload as a host would, and checks
 * the status codes, log lines, messages and stored rows that result. A worker and a pump run
 * beside the test's own thread: the pump works through alarms, system documents and
 * configurations, the worker writes the log rows, and searches are answered within the call. A
 * test therefore waits for a message or a row before it checks what another thread has done.
 * Several tests leave out or delay one step on purpose, to pin down which call may wait for which
 * thread.
 */
#include <dlfcn.h>

#include "http_receiver.h"
#include "library/library_test.h"
#include "raw_record.h"
#include "support/name_service.h"

namespace test {
namespace {

namespace fs = std::filesystem;
using Lifecycle = LibraryTest;

// An empty second value means no status at all, so a comparison with LeftAlone fails if the call
// set one, even 0.
constexpr Outcome LeftAlone{0, std::nullopt};
Outcome Status(int status) { return {0, status}; }

TEST_F(Lifecycle, LoadFillsTheDescriptorAndOpenDescribesTheModule) {
  Record expected;
  // The offset grows before each use, so the nine values land at bytes 8, 16 and so on up to 72.
  // Bytes that the test does not set must still match, because the whole record is compared.
  std::size_t offset = 0;
  for (const std::uint64_t value : {0xA0000U, 0U, 0U, 0x7000010U, 0U, 0U, 0U, 0x1000000U, 0U})
    SetFieldAt(&expected, offset += 8, value);
  SetFieldAt(&expected, 96, std::array<char, 6>{1, 0, 1, 1, 0, 0});
  SetFieldAt(&expected, 104, 0);
  EXPECT_EQ(Host.Load().Bytes, expected.Bytes);

  // Open gets a thread of its own because it may wait for the worker, which this thread starts
  // only after the module description has arrived. That order also proves that the description
  // goes out before there is a worker.
  auto open = std::async(std::launch::async, [&] { return Host.Plugin.Open(); });
  ASSERT_TRUE(Received.WaitFor("<Modules>"));
  Host.StartWorker();
  EXPECT_EQ(open.get(), Done);
  EXPECT_EQ(Plain(Received.Texts(Channel::Configuration).at(0)),
            "<hxRoot Delta='0'><Modules><Module Name='Quillon' ID='655360' Version='20.09.8.0'/></Modules></hxRoot>");
}

TEST_F(Lifecycle, OddRequestsAreRefusedOrIgnoredWithoutALogLine) {
  WriteConfiguration(LoggedDoors(1));
  Start();
  const std::string alarm = DoorAlarm(1, true, Now);
  EXPECT_EQ(Host.Plugin.Read({alarm}, 1, false), (Outcome{-1, -1}));
  EXPECT_EQ(Host.Plugin.Write({alarm}, 1, true), Status(-4));
  EXPECT_EQ(Host.Plugin.Seek(), Status(-4));
  // 0xA0000 is 655360, the ID under which the module describes itself, and here it makes the same
  // alarm be passed over instead of processed.
  EXPECT_EQ(Host.Plugin.Write({alarm}, 0xA0000), LeftAlone);
  EXPECT_EQ(Host.Plugin.Ioctl(7, {alarm}), LeftAlone);
  // Three ways to have no data: a null pointer with a positive length, and a valid pointer with a
  // length of zero or below. They count as success, not as errors.
  for (const Payload noData : {Payload(nullptr, 5), Payload(alarm.data(), 0), Payload(alarm.data(), -1)}) {
    EXPECT_THAT((std::array{Host.Plugin.Write(noData), Host.Plugin.Read(noData), Host.Plugin.Ioctl(2, noData)}),
                Each(Done));
  }
  // The 50 is the lowest level to return, so routine lines of level 25 do not disturb this check.
  EXPECT_THAT(LogOf(Received, 50), IsEmpty());
  EXPECT_EQ(Host.Plugin.Ioctl(1), Status(-6));
  // The count of zero proves something only after the pump has dealt with what it was given;
  // before that it would hold for an alarm still in the queue.
  WaitForPump();
  EXPECT_EQ(Received.Count("<Output Number=\"1\" Time"), 0);

  Host.Plugin.Close();
  EXPECT_EQ(Host.Search(Search(0, 1, Door(1))), LeftAlone);
  EXPECT_EQ(Host.Alarm(alarm), Status(-5));
}

TEST_F(Lifecycle, WithoutADatabaseEveryRequestSaysSoAndNothingWaits) {
  // The database path leads into a folder that does not exist, so the database cannot be opened
  // and Start reports failure.
  WriteConfiguration(LoggedDoors(1), "DatabaseName='no/such.db'");
  EXPECT_FALSE(Host.Start());
  Host.StartPump();
  ASSERT_TRUE(Received.WaitFor("Terminating worker thread - database manager failed to start."));
  // Drops the lines logged while starting, so that the list below holds exactly one line for each
  // of the four requests.
  Received.Clear();
  EXPECT_THAT(
      (std::array{Host.Plugin.Open(), Host.Search("x"), Host.Plugin.Write({"x", 1}, 0xA0000), Host.Configure("x")}),
      ElementsAre(Status(-2), Status(-7), Status(-5), Status(-6)));
  EXPECT_THAT(LogOf(Received),
              ElementsAre("100 Failed to open plugin.", "75 Skipping search request - database not opened.",
                          "75 Skipping incoming alarm - database not opened.",
                          "75 Skipping config update - database not opened."));

  // System documents are still taken, and may ask for more rows than the queue holds.
  for (int count = 1; count <= 6000; ++count) EXPECT_EQ(Host.System(DoorAlarm(1, count % 2 == 1, Now)), Done);
  EXPECT_TRUE(Received.WaitFor("Triggered", 6000));
  EXPECT_EQ(Host.Stop(), Status(-6));
}

TEST_F(Lifecycle, UnloadReleasesAPumpThatWaitsForAWorkerWhichNeverCame) {
  WriteConfiguration(LoggedDoors(1));
  Host.Load();
  // The thread is joined when the test ends, so a pump that Unload did not release would hang the
  // test and could not go unnoticed.
  const std::jthread pump([&] { Host.Plugin.Read({nullptr, 0}); });
  for (int count = 1; count <= 5100; ++count) Host.System(DoorAlarm(1, count % 2 == 1, Now));
  // Waits for 5001 of the 5100 changes, not for the full number, because the pump is expected to
  // get stuck on the full queue before it reaches the last one.
  ASSERT_TRUE(Received.WaitFor("Triggered", 5001));
  EXPECT_EQ(Host.Plugin.Unload(), Done);
}

TEST_F(Lifecycle, AfterUnloadTheManagerIsMissingUntilTheNextLoad) {
  Host.Load();
  Host.Stop();
  Received.Clear();
  // Five calls but four log lines: Close has nothing left to do, reports success and logs nothing.
  EXPECT_THAT(
      (std::array{Host.Plugin.Open(), Host.Search("x"), Host.Alarm("x"), Host.Plugin.Ioctl(7), Host.Plugin.Close()}),
      ElementsAre(Status(-2), Status(-7), Status(-5), Status(-6), Done));
  EXPECT_THAT(LogOf(Received),
              ElementsAre("100 Failed to open plugin.", "75 Skipping search request - database manager missing.",
                          "75 Skipping incoming alarm - database manager missing.",
                          "75 Ignoring IOCTL - database manager missing."));
  EXPECT_TRUE(Host.Start());
}

TEST_F(Lifecycle, AnAlarmIsCommandedLoggedFoundAndDelivered) {
  HttpReceiver receiver;
  WriteConfiguration("", "", "<Webhooks SendIntervalSec='0'/>");
  Start();
  Host.Configure(Delta(Event("Log='1'", Door(1), Relay(5)) + Event("", Door(1), Webhook("t", "r"))));
  Host.Configure(
      Root(Fill("<Webhooks><Target ID='t' Host='{}'><Route ID='r'/></Target></Webhooks>", receiver.Server.Url())));
  Host.Alarm(DoorAlarm(1, true, 1000, 250));
  // The empty Mac on A and the one on Systems itself are passed over. C comes before D in document
  // order, so 00:11 is what the delivered body must carry.
  Host.System(Root("<Systems Mac='no'><A Mac=''><B><C Mac='00:11'/></B></A><D Mac='no'/></Systems>"));

  // The time is 1000 seconds and 250 milliseconds after the epoch, hence 00:16:40.250. The source
  // id packs the parts of the door: 65536 + 1 * 256 + 1 = 65793. The id 2 belongs to the second
  // event configured above, the one with the webhook.
  EXPECT_EQ(receiver.WaitFor(1).at(0).Body,
            R"({"server":{"mac":"00:11"},"events":[{"id":2,"alarmed":true,"ts":"1970-01-01T00:16:40.250000Z",)"
            R"("source":{"type":3,"id":65793}}]})");
  EXPECT_THAT(Plain(Received.Texts(Channel::Status)), Contains(RelayCommand(5, true, 1000, 1, 250)));
  // The row is written by another thread, so a search made right after the alarm could miss it.
  // The alarm has not ended, which the reply shows as an end time of 0.
  ASSERT_TRUE(Becomes("SELECT count(*) FROM LoggedSources", 1));
  Host.Search(Search(1000, 1000, Door(1)));
  EXPECT_THAT(
      Plain(Received.Texts(Channel::Reply)),
      ElementsAre(HasSubstr("<Result BeginTime='1000' BeginMilliseconds='250' EndTime='0' EndMilliseconds='0'/>")));
}

TEST_F(Lifecycle, WaitsEndOnAQuietServerEvenWhenOpenBeganThem) {
  WriteConfiguration(GroupOf(1, false, {}) + Event("ID='1' Threshold='1'", Group(1), Relay(5)));
  Host.Load();
  Host.StartWorker();
  Host.StartPump();
  // Nothing is sent after Open, so no later request can wake a waiting thread; the relay command
  // has to come without one.
  EXPECT_EQ(Host.Plugin.Open(), Done);
  EXPECT_TRUE(Received.WaitFor("<Output Number=\"5\" Time"));
}

TEST_F(Lifecycle, TheHostMayWriteFromInsideItsCallback) {
  WriteConfiguration(LoggedDoors(2));
  // The observer runs on the thread that delivers the message, so a lock held by the plugin during
  // the callback would block this nested Alarm forever. It is set before Start to catch the
  // worker's first lines as well. Door 2 is reported many times over, but only the first report
  // changes its state, so the nesting ends and two rows result.
  Received.Observe([&](const Message& message) {
    const bool fromWorkerOrPump =
        message.Text.starts_with("Validating") || message.Text.find("Triggered") != std::string::npos;
    if (fromWorkerOrPump) Host.Alarm(DoorAlarm(2, true, Now));
  });
  Start();
  Host.Alarm(DoorAlarm(1, true, Now));
  EXPECT_TRUE(Becomes("SELECT count(*) FROM LoggedSources", 2));
  Finish();
}

TEST_F(Lifecycle, AnExceptionEndsNeitherAnExportNorThePump) {
  WriteConfiguration(LoggedDoors(2));
  Start();
  Received.Observe([](const Message& message) {
    // Log messages are let through so that the lines about the failures can still be collected.
    if (message.Via != Channel::Log) throw std::runtime_error("from the host");
  });
  EXPECT_EQ(Host.Plugin.Open(), Status(-2));
  EXPECT_EQ(Host.Search(Search(0, 1, Door(1))), Status(-7));
  Host.Alarm(DoorAlarm(1, true, Now));
  Host.Alarm(DoorAlarm(2, true, Now));
  EXPECT_TRUE(Becomes("SELECT count(*) FROM LoggedSources", 2));
  // One line each for Open, Search and the two alarms. That the second alarm is logged and stored
  // too shows that the pump outlived the first exception.
  EXPECT_THAT(LogOf(Received, 50), AllOf(SizeIs(4), Each(MatchesRegex("75 .*from the host"))));
}

TEST_F(Lifecycle, CloseFinishesTheBatchInHandAndLeavesTheRest) {
  WriteConfiguration(LoggedDoors(4));
  Host.Load();
  Host.StartWorker();
  Host.Plugin.Open();
  // The pump is not running yet, so both alarms and the configuration pile up and are taken as one
  // batch.
  Host.Alarm(DoorAlarm(1, true, Now));
  Host.Alarm(DoorAlarm(2, true, Now));
  Host.Configure(Delta(Event("Log='1'", Door(2))));
  Gate pump(Received, "<Output Number=\"1\" Time");
  Host.StartPump();
  ASSERT_TRUE(Received.WaitFor("<Output Number=\"1\" Time"));
  // The gate holds the pump inside the first batch, so this alarm can only belong to the next one,
  // which Close must leave undone.
  Host.Alarm(DoorAlarm(3, true, Now));

  auto close = BeginClose();
  // Close has to wait for the pump. The timeout is the wanted result, as a Close that returned now
  // would cut the batch short.
  EXPECT_EQ(close.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
  pump.Open();
  EXPECT_EQ(close.get(), Done);
  // Door 2 appears twice because the configuration in the same batch added a second logging event
  // for it. Door 3 is absent, and the saved file holds the four events plus the added one.
  EXPECT_THAT(Query("SELECT SrcInputNumber FROM LoggedSources"), ElementsAre("1", "2", "2"));
  EXPECT_EQ(Occurrences(ReadFile("quillon.xml"), "<Event "), 5);
}

TEST_F(Lifecycle, AfterCloseInAStormTheLogHoldsEveryChangeThatTheHostWasToldOf) {
  WriteConfiguration(LoggedDoors(4));
  Start();
  {
    std::atomic<bool> closed = false;
    std::vector<std::jthread> threads;
    for (int door = 1; door <= 4; ++door) {
      threads.emplace_back([&, door] {
        // Even counts begin an alarm and odd ones end it a second later, so a finished row must
        // have an end that is its begin plus 1.
        for (int count = 0; count < 5000; ++count) Host.Alarm(DoorAlarm(door, count % 2 == 0, Now + count));
      });
      threads.emplace_back([&, door] {
        while (!closed) Host.Search(Search(Now, Now + 50, Door(door)));
      });
    }
    // This must not be an ASSERT: leaving the block before closed is set would have the joins wait
    // for search threads that never stop.
    EXPECT_TRUE(Received.WaitFor("Triggered", 3000) && Received.WaitFor("<Result"));
    Host.Plugin.Close();
    closed = true;
    // Counting a column skips NULL, so a finished row counts twice and an open one once. Three
    // changes of a door give two rows, one of them finished: 2 + 1 = 3 messages.
    EXPECT_EQ(Database().Number("SELECT count(*) + count(EndTimestamp) FROM LoggedSources"),
              Received.Count("Triggered"));
  }
  EXPECT_THAT(Query("SELECT LogID FROM LoggedSources WHERE EndTimestamp != BeginTimestamp + 1"), IsEmpty());
  EXPECT_THAT(LogOf(Received, 50), Each(StartsWith("75 Skipping")));
}

// The braces become a default iterator, which marks the end. For /proc/self/fd the count includes
// the descriptor of the listing itself, which does no harm when two counts are compared.
auto CountEntries(const char* directory) { return std::distance(fs::directory_iterator(directory), {}); }

TEST(RepeatedLives, LeaveNoThreadOrDescriptorAndTheLibraryCanBeUnloaded) {
  const ScratchFolder folder;
  const auto live = [] {
    HttpReceiver receiver;
    WriteFile("quillon.xml", Root(Fill("<Events>{}</Events><Webhooks SendIntervalSec='0'><Target ID='t' "
                                       "Host='{}'><Route ID='r'/></Target></Webhooks>",
                                       Event("ID='1' Log='1'", Door(1), Webhook("t", "r")), receiver.Server.Url())));
    StandInHost host(QUILLON_LIBRARY);
    for (std::size_t life = 1; life <= 3; ++life) {
      ASSERT_TRUE(host.Start());
      host.System(Root("<Systems><System Mac='m'/></Systems>"));
      host.Alarm(DoorAlarm(1, true, 9));
      host.Search(Search(0, 9, Door(1)));
      // The receiver outlives the three lives and keeps what it got, so the number of requests
      // expected grows by one with each life.
      EXPECT_THAT(receiver.WaitFor(life), SizeIs(life));
      EXPECT_EQ(host.Stop(), Done);
    }
  };
  live();  // A sanitizer starts a thread of its own on first use.
  const auto threads = CountEntries("/proc/self/task");
  const auto descriptors = CountEntries("/proc/self/fd");
  live();
  live();
  // A thread that has finished may stay listed for a moment, so this count is retried, while the
  // descriptors must match at once.
  EXPECT_TRUE(Eventually([&] { return CountEntries("/proc/self/task") <= threads; }));
  EXPECT_EQ(CountEntries("/proc/self/fd"), descriptors);
  // RTLD_NOLOAD loads nothing and returns null unless the library is still in the process, so null
  // proves that it was unloaded.
  EXPECT_EQ(dlopen(QUILLON_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr);
}

TEST(AHangingLookup, HoldsUpNoUnloadAndEndsSafelyAfterTheLibraryHasGone) {
  const ScratchFolder folder;
  WriteFile("quillon.xml", Root(Fill("<Events>{}</Events><Webhooks SendIntervalSec='0'><Target ID='t' "
                                     "Host='http://dead.test'><Route ID='r'/></Target></Webhooks>",
                                     Event("ID='1'", Door(1), Webhook("t", "r")))));
  // Held in an optional so that the test can end the server, and with it the lookup, at a chosen
  // moment.
  std::optional<DeadNameServer> nameServer(std::in_place);
  {
    StandInHost host(QUILLON_LIBRARY);
    ASSERT_TRUE(host.Start());
    host.System(Root("<Systems><System Mac='m'/></Systems>"));
    host.Alarm(DoorAlarm(1, true, 9));
    ASSERT_TRUE(Eventually([&] { return nameServer->HoldsALookup(); }));
  }
  EXPECT_EQ(dlopen(QUILLON_LIBRARY, RTLD_NOW | RTLD_NOLOAD), nullptr);
  // The lookup must still be pending here, or the test would not show that a lookup can outlast
  // the library.
  ASSERT_TRUE(nameServer->HoldsALookup());
  const auto descriptors = CountEntries("/proc/self/fd");
  nameServer.reset();
  // The lookup's thread closes its socket when it ends.
  EXPECT_TRUE(Eventually([&] { return CountEntries("/proc/self/fd") < descriptors; }));
}

}  // namespace
}  // namespace test
