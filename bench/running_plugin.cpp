/*
 * Configures and starts a plug-in, then turns the messages it sends into counters that the
 * measurements can wait on. The observer writes them while measuring threads read them, so they
 * are atomic.
 */
#include "running_plugin.h"

#include <stdexcept>
#include <thread>

#include "support/documents.h"

namespace bench {

RunningPlugin::RunningPlugin(int events, bool logs) {
  std::string configured;
  for (int id = 1; id <= events; ++id) {
    configured += test::Event(test::Fill("ID='{}' Log='{}'", id, logs), test::Rule(id), test::Relay(id));
  }
  // Without a maximum age no daily purge runs, however long the machine has been up.
  standin::WriteFile("quillon.xml", test::Root("<Events MaximumLogAge='0'>" + configured + "</Events>"));
  if (!Host.Start() || !Host.Received.WaitFor("MaximumLogAge")) throw std::runtime_error("the plug-in did not open");

  Host.Received.Keep = false;
  // Set only after the start, so that messages from opening do not count as changes. A command is
  // recognised by its ending before the channel is checked, so it never counts as a change.
  Host.Received.Observe([this](const standin::Message& message) {
    if (message.Via == standin::Channel::Reply) {
      Results += test::Occurrences(message.Text, "<Result ");
    } else if (message.Text.ends_with("</Devices></hxRoot>")) {
      LastCommandAt = Clock::now();
    } else if (message.Via == standin::Channel::Status) {
      ++Changes;
    }
  });
}

void RunningPlugin::WaitForChanges(std::int64_t count) const {
  const Clock::time_point deadline = Clock::now() + standin::Patience;
  while (Changes < count) {
    if (Clock::now() > deadline) throw std::runtime_error("the plug-in did not react");
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
}

}  // namespace bench
