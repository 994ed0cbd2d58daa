#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "linkage/events_helper.h"

namespace quillon {

// Decides when the daily purge is due. The first is due once the machine has been up for a day. Any thread.
class PurgeSchedule {
 public:
  // The clock must outlive the schedule.
  explicit PurgeSchedule(const hx::CEventsHelper& clock) : Clock(clock) {}

  // Nothing is due before this.
  void Enable() { PurgeEnabled = true; }

  // True for one caller in a day, who must then purge.
  bool ClaimIfDue() {
    if (!PurgeEnabled) return false;
    const std::scoped_lock lock(PurgeTickMutex);
    const std::uint32_t tick = Clock.TickMs();
    if (tick - LastPurgeTick <= MillisecondsPerDay) return false;
    LastPurgeTick = tick;
    return true;
  }

  // For a purge out of turn: the next is due a day from now.
  void Restart() {
    const std::scoped_lock lock(PurgeTickMutex);
    LastPurgeTick = Clock.TickMs();
  }

 private:
  static constexpr std::uint32_t MillisecondsPerDay = 86'400'000;

  const hx::CEventsHelper& Clock;
  std::atomic<bool> PurgeEnabled = false;

  std::mutex PurgeTickMutex;  // The tick is read under it too: an older one would look 49 days ahead.
  std::uint32_t LastPurgeTick = 0;
};

}  // namespace quillon
