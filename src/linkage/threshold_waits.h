#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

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

  // The time waited is added up as the tick moves on, since a threshold may be longer than the tick can count.
  std::uint32_t CountedUntilTick = 0;
  std::int64_t WaitedMs = 0;

  // Brings the count up to the tick and returns the time left; 0 when the wait is over.
  std::int64_t RemainingMs(std::uint32_t tick);
};

// The pending waits in the order in which they began, at most one for each event. An event's wait must be dropped
// before the event is removed.
class ThresholdWaits {
 public:
  std::list<ThresholdState>& All() { return Waits; }

  // An event that already waits goes on waiting: a repeated start never prolongs a wait.
  void StartThreshold(EventLinkage& event, StateChange since, const std::string& message = {},
                      const MetadataEventRecord& metadata = {});

  void DropThreshold(const EventLinkage& event);

 private:
  std::list<ThresholdState> Waits;
  std::unordered_map<const EventLinkage*, std::list<ThresholdState>::iterator> ByEvent;
};

}  // namespace quillon
