#pragma once

#include <atomic>
#include <cstdlib>
#include <ctime>

#include <gmock/gmock.h>

#include "host/host_link.h"
#include "linkage/events_helper.h"
#include "recorder.h"
#include "scratch_folder.h"
#include "support/conditions.h"
#include "support/documents.h"

namespace test {

using namespace quillon;
using namespace testing;
using standin::Channel;

// Hour 0 of a week, in UTC.
inline constexpr std::int64_t Sunday = 1'789'862'400;
inline constexpr std::int64_t Hour = 3600;

struct MovableClock : hx::CEventsHelper {
  std::int64_t Now() const override { return Seconds; }
  std::uint32_t TickMs() const override { return Tick; }

  std::atomic<std::int64_t> Seconds = Sunday;
  std::atomic<std::uint32_t> Tick = 1000;
};

// An empty working directory, a host that records, UTC, and a clock that stands still.
class UnitTest : public Test {
 protected:
  UnitTest() {
    PluginHostCallback = [](HostMessage* message, HostCallStatus* status) {
      return standin::Recorder::Callback(message, status);
    };
    UseTimeZone("UTC");
  }

  static void UseTimeZone(const char* zone) {
    setenv("TZ", zone, 1);
    tzset();
  }

  standin::ScratchFolder Folder;
  standin::Recorder Host;
  MovableClock Clock;
};

}  // namespace test
