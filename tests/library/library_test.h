#pragma once

#include <ctime>
#include <filesystem>
#include <future>

#include <gmock/gmock.h>

#include "database.h"
#include "scratch_folder.h"
#include "stand_in_host.h"
#include "support/conditions.h"
#include "support/documents.h"

namespace test {

using namespace standin;
using namespace testing;
using standin::Message;

inline constexpr std::int64_t Day = 86400;

// The built library in the stand-in host, in an empty working directory.
class LibraryTest : public Test {
 protected:
  // Whether a daily purge is due depends on the machine's uptime, so the default age lets it delete nothing.
  static void WriteConfiguration(const std::string& events, const std::string& settings = "",
                                 const std::string& more = "") {
    WriteFile("quillon.xml", Root(Fill("<Events MaximumLogAge='99999' {}>{}</Events>{}", settings, events, more)));
  }

  // Events 1 to count log the doors of the same number.
  static std::string LoggedDoors(int count) {
    std::string events;
    for (int id = 1; id <= count; ++id) events += Event(Fill("ID='{}' Log='1'", id), Door(id), Relay(id));
    return events;
  }

  void Start() {
    const std::size_t before = Received.Count("<Events MaximumLogAge");
    ASSERT_TRUE(Host.Start());
    ASSERT_TRUE(Received.WaitFor("<Events MaximumLogAge", before + 1));
  }

  // Returns when the pump has handled everything sent so far. An empty Event is logged and changes nothing.
  void WaitForPump() {
    const std::string marker = "Skipping XML for individual event linkage.";
    const std::size_t before = Received.Count(marker);
    Host.Configure(Delta("<Event/>"));
    ASSERT_TRUE(Received.WaitFor(marker, before + 1));
  }

  // Closes once everything sent so far has been handled, and so committed.
  void Finish() {
    WaitForPump();
    EXPECT_EQ(Host.Stop(), Done);
  }

  // Calls Close on another thread, and returns once searches go unanswered. What was received until then is cleared.
  std::future<Outcome> BeginClose() {
    auto close = std::async(std::launch::async, [this] { return Host.Plugin.Close(); });
    EXPECT_TRUE(Eventually([&] {
      Received.Clear();
      Host.Search(Search(0, 1, ""));
      return Received.Texts(Channel::Reply).empty();
    }));
    return close;
  }

  static Texts Query(const std::string& sql) { return Database().Run(sql); }
  static bool Becomes(const std::string& sql, std::int64_t value) {
    const Database database;
    return Eventually([&] { return database.Number(sql) == value; });
  }

  ScratchFolder Folder;
  StandInHost Host{QUILLON_LIBRARY};
  Recorder& Received = Host.Received;
  const std::int64_t Now = std::time(nullptr);
};

// Holds the plug-in's thread inside the callback, at the first message that contains the text.
class Gate {
 public:
  Gate(Recorder& recorder, const std::string& text) {
    recorder.Observe([text, opened = Opened.get_future().share()](const Message& message) {
      if (message.Text.find(text) != std::string::npos) opened.wait();
    });
  }

  // Destruction opens it too.
  void Open() { Opened.set_value(); }

 private:
  std::promise<void> Opened;
};

}  // namespace test
