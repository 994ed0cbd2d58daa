#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "measurements.h"
#include "scratch_folder.h"
#include "stand_in_host.h"

namespace bench {

// A running plug-in whose host only counts what it is sent. Event n is fired by analytics rule n and sets a relay.
class RunningPlugin {
 public:
  RunningPlugin(int events, bool logs);

  // Waits until that many events have changed since the start.
  void WaitForChanges(std::int64_t count) const;

  std::atomic<Clock::time_point> LastCommandAt;
  std::atomic<std::int64_t> Results = 0;

 private:
  std::atomic<std::int64_t> Changes = 0;

 public:
  standin::StandInHost Host{QUILLON_LIBRARY};  // last, since its threads use the rest
};

}  // namespace bench
