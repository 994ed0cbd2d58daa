#include "linkage/threshold_waits.h"

#include <algorithm>

namespace quillon {

std::int64_t ThresholdState::RemainingMs(std::uint32_t tick) {
  WaitedMs += tick - CountedUntilTick;
  CountedUntilTick = tick;
  return std::max<std::int64_t>(std::int64_t{Event->Threshold} * 1000 - WaitedMs, 0);
}

void ThresholdWaits::StartThreshold(EventLinkage& event, StateChange since, const std::string& message,
                                    const MetadataEventRecord& metadata) {
  if (ByEvent.contains(&event)) return;
  std::list<ThresholdState> wait{{&event, since.Time, since.Milliseconds, message, metadata, since.Tick}};
  ByEvent.emplace(&event, wait.begin());
  Waits.splice(Waits.end(), wait);  // This cannot throw, so no wait is ever listed without its index entry.
}

void ThresholdWaits::DropThreshold(const EventLinkage& event) {
  const auto found = ByEvent.find(&event);
  if (found == ByEvent.end()) return;
  Waits.erase(found->second);
  ByEvent.erase(found);
}

}  // namespace quillon
