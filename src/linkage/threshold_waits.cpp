/*
 * Files each wait twice, by event and by end, so that looking for expired ones stops at the first
 * still running. Look removes nothing: a wait that is over is reported again until it is dropped.
 */
#include "linkage/threshold_waits.h"

namespace quillon {

void ThresholdWaits::StartThreshold(EventLinkage& event, StateChange since, const std::string& message,
                                    const MetadataEventRecord& metadata) {
  if (Waits.contains(&event)) return;
  const Instant now = Now();
  // Now() has just refreshed LastTick. Unsigned subtraction holds across a wrap: 5 minus
  // 0xFFFFFFFB is 10 ms.
  const std::uint32_t alreadyOn = LastTick - since.Tick;
  Waits.emplace(&event, Wait{{&event, since.Time, since.Milliseconds, message, metadata}, NextRank++, now - alreadyOn});
  Retime(event);
}

void ThresholdWaits::Retime(const EventLinkage& event) {
  const auto found = Waits.find(&event);
  if (found == Waits.end()) return;
  Wait& wait = found->second;
  ByEnd.erase({wait.End, wait.Order});
  // Widened before multiplying, as 5,000,000 * 1000 exceeds 32 bits.
  wait.End = wait.Start + Instant{event.Threshold} * 1000;
  ByEnd.emplace(std::pair(wait.End, wait.Order), &wait);
}

void ThresholdWaits::DropThreshold(const EventLinkage& event) {
  if (const auto entry = Waits.extract(&event)) ByEnd.erase({entry.mapped().End, entry.mapped().Order});
}

void ThresholdWaits::Clear() {
  ByEnd.clear();
  Waits.clear();
}

ThresholdWaits::Survey ThresholdWaits::Look() {
  const Instant now = Now();
  // Sorts the expired waits again, from order of end to order of start.
  std::map<Rank, const ThresholdState*> over;
  auto next = ByEnd.begin();
  for (; next != ByEnd.end() && next->second->End <= now; ++next) over[next->second->Order] = &next->second->State;

  Survey survey;
  for (const auto& [order, state] : over) survey.Over.push_back(state);
  if (next != ByEnd.end()) survey.UntilNextEnd = std::chrono::milliseconds(next->second->End - now);
  return survey;
}

ThresholdWaits::Instant ThresholdWaits::Now() {
  const std::uint32_t tick = Clock.TickMs();
  // Adds the ticks since the last call, which bridges a single wrap.
  LastInstant += tick - std::exchange(LastTick, tick);
  return LastInstant;
}

}  // namespace quillon
