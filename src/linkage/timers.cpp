/*
 * Turns the passing of time and the present state of the groups into fired events. EvaluateGroups
 * fires an event at once or starts its wait; TimeUntilNextThreshold tells how long the running
 * waits still need, and FireExpiredThresholds ends those that are over. They share one
 * LinkageState, and a Reaction gathers what fires for the caller's DispatchOutput.
 */
#include "linkage/timers.h"

#include <algorithm>

#include "linkage/reaction.h"

namespace quillon {

std::optional<std::chrono::milliseconds> TimeUntilNextThreshold(LinkageState& state) {
  // Waits are counted on the tick, so they must be looked at well before it wraps.
  constexpr std::chrono::milliseconds LongestSleep = std::chrono::days(7);

  const ThresholdWaits::Survey waits = state.Thresholds.Look();
  const auto canFire = [&](const ThresholdState* wait) { return state.IsSourceActive(*wait->Event); };
  // A wait that is over but may not fire must not give zero, or a caller that sleeps for this long
  // would spin.
  if (std::ranges::any_of(waits.Over, canFire)) return std::chrono::milliseconds(0);
  if (!waits.UntilNextEnd) return std::nullopt;
  return std::min(*waits.UntilNextEnd, LongestSleep);
}

void FireExpiredThresholds(LinkageState& state, DispatchOutput& output) {
  Reaction reaction(state, output);
  for (const ThresholdState* wait : state.Thresholds.Look().Over) {
    EventLinkage& event = *wait->Event;
    // The wait stays in the table, so a later call can still fire it.
    if (!state.IsSourceActive(event)) continue;

    if (!event.Triggered) {
      reaction.FireEvent(event, true, {true, wait->Time, wait->Milliseconds, wait->Message}, wait->Metadata);
      reaction.QueueWebhookEvent(event, wait->Time, wait->Milliseconds);
    }
    // Dropped also when the event was already on, or the wait would be found over again on the
    // next look.
    state.Thresholds.DropThreshold(event);
  }
  reaction.SendReplyAndStates();
}

void EvaluateGroups(LinkageState& state, DispatchOutput& output) {
  const StateChange now = state.Now();
  bool anyInAlarm = false;
  EventTable::Selection events;
  for (SourceGroup& group : state.Groups.All()) {
    group.Evaluate(now);
    if (!group.Alarm) continue;
    anyInAlarm = true;
    const EventTable::Selection& ofGroup = state.Events.OfGroup(group.ID);
    events.insert(ofGroup.begin(), ofGroup.end());
  }
  if (!anyInAlarm) return;

  Reaction reaction(state, output);
  // Runs after the loop over the groups, so no event is fired while some groups are still
  // unevaluated.
  for (const auto& [position, event] : events) {
    if (event->Triggered) continue;
    if (event->Threshold > 0) {
      state.Thresholds.StartThreshold(*event, now);
    } else if (state.IsSourceActive(*event)) {
      reaction.FireEvent(*event, true, {true, now.Time});
    }
  }
  reaction.SendReply();
  state.SendEventStates();
}

}  // namespace quillon
