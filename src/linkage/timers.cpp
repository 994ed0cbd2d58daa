#include "linkage/timers.h"

#include <algorithm>

#include "linkage/reaction.h"

namespace quillon {

std::optional<std::chrono::milliseconds> TimeUntilNextThreshold(LinkageState& state) {
  // Waits are counted on the tick, so they must be looked at well before it wraps.
  constexpr std::chrono::milliseconds LongestSleep = std::chrono::days(7);

  const std::uint32_t tick = state.EventsHelper.TickMs();
  std::optional<std::chrono::milliseconds> soonest;
  for (ThresholdState& wait : state.Thresholds.All()) {
    const std::chrono::milliseconds remaining(wait.RemainingMs(tick));
    if (remaining.count() > 0 || state.IsSourceActive(*wait.Event)) {
      soonest = std::min(remaining, soonest.value_or(LongestSleep));
    }
  }
  return soonest;
}

void FireExpiredThresholds(LinkageState& state, DispatchOutput& output) {
  const std::uint32_t tick = state.EventsHelper.TickMs();
  Reaction reaction(state, output);
  std::list<ThresholdState>& waits = state.Thresholds.All();
  for (auto next = waits.begin(); next != waits.end();) {
    ThresholdState& wait = *next++;
    EventLinkage& event = *wait.Event;
    if (wait.RemainingMs(tick) > 0 || !state.IsSourceActive(event)) continue;

    if (!event.Triggered) {
      reaction.FireEvent(event, true, {true, wait.Time, wait.Milliseconds, wait.Message}, wait.Metadata);
      reaction.QueueWebhookEvent(event, wait.Time, wait.Milliseconds);
    }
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
