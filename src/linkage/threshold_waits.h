#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "linkage/events_helper.h"
#include "records/alarm_source.h"
#include "records/event_linkage.h"

namespace quillon {

// An event whose source is on, and which waits for its Threshold to pass.
struct ThresholdState {
  EventLinkage* Event = nullptr;  // The configured event itself, so that the wait follows every change of it.
  std::uint32_t Time = 0;         // of the alarm that began the wait
  std::uint32_t Milliseconds = 0;
  std::string Message;
  MetadataEventRecord Metadata;
};

// The pending waits, at most one for each event. Those that are still running cost nothing to pass over. An event's
// wait must be dropped before the event is removed.
class ThresholdWaits {
 public:
  // The clock must outlive the waits. While any is running, they must be asked for more often than its tick wraps.
  explicit ThresholdWaits(const hx::CEventsHelper& clock) : Clock(clock) {}

  // An event that already waits goes on waiting: a repeated start never prolongs a wait.
  void StartThreshold(EventLinkage& event, StateChange since, const std::string& message = {},
                      const MetadataEventRecord& metadata = {});

  // Must follow a change of the event's Threshold.
  void Retime(const EventLinkage& event);

  void DropThreshold(const EventLinkage& event);
  void Clear();

  struct Survey {
    std::vector<const ThresholdState*> Over;  // in the order in which they began; each valid until it is dropped
    std::optional<std::chrono::milliseconds> UntilNextEnd;
  };
  Survey Look();

 private:
  // Milliseconds on a count of our own, since a threshold may be longer than the tick can count.
  using Instant = std::int64_t;
  using Rank = std::uint64_t;

  struct Wait {
    ThresholdState State;
    Rank Order = 0;
    Instant Start = 0;
    Instant End = 0;
  };

  Instant Now();

  const hx::CEventsHelper& Clock;
  std::uint32_t LastTick = 0;
  Instant LastInstant = 0;
  Rank NextRank = 0;
  std::unordered_map<const EventLinkage*, Wait> Waits;
  std::map<std::pair<Instant, Rank>, const Wait*> ByEnd;
};

}  // namespace quillon
