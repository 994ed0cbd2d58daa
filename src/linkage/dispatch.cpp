#include "linkage/dispatch.h"

#include <algorithm>

#include "linkage/reaction.h"

namespace quillon {
namespace {

// The events that the record concerns. The schedule never keeps a source from turning its own events off, but events of
// groups are looked at only in their scheduled hours.
EventTable::Selection MatchEvents(const AlarmSourceRecord& record, const std::vector<SourceGroup*>& groups,
                                  EventTable& events) {
  std::optional<std::uint32_t> hour;
  const auto scheduled = [&](const EventLinkage& event) {
    if (!hour) hour = HourOfWeek(record.Time);
    return ScheduleBit(event, *hour);
  };

  EventTable::Selection matches;
  for (const auto& match : events.WithSource(record.Origin())) {
    if (!record.State || scheduled(*match.second)) matches.insert(match);
  }
  for (const SourceGroup* group : groups) {
    for (const auto& match : events.OfGroup(group->ID)) {
      if (scheduled(*match.second)) matches.insert(match);
    }
  }
  return matches;
}

// The on/off attribute of the command. For a level type it is the state of the instance that reported, except that the
// all-clear of hardware is notified as an alarm too.
bool AlarmFlag(const EventLinkage& event, const AlarmSourceRecord& record, bool on) {
  const EventSourceType type = record.SourceType;
  if (event.SourceType() == SourceTypeGroup || !IsLevelSourceType(type)) return on;
  const bool isArchive =
      type == SourceTypeArchive || type == SourceTypeArchiveTask || type == SourceTypeArchiveContentAge;
  return record.State || (event.Action() == ActionTypeNotify && !isArchive);
}

void DispatchRecord(const AlarmSourceRecord& record, std::uint32_t tick, LinkageState& state, Reaction& reaction) {
  const bool sourceOn = state.Sources.UpdateActiveSources(record, tick);

  const std::vector<SourceGroup*>& groups = state.Groups.Containing(record.Origin());
  if (!groups.empty()) {
    const StateChange when{record.Time, record.Milliseconds, state.EventsHelper.TickMs()};
    for (SourceGroup* group : groups) {
      group->UpdateEntry(record.Origin(), sourceOn, when);
      if (!state.GetGroupState(group->ID)) state.DropWaitsOfGroup(group->ID);
    }
  }

  for (const auto& [position, event] : MatchEvents(record, groups, state.Events)) {
    const bool on = event->SourceType() == SourceTypeGroup ? state.GetGroupState(event->GroupId()) : sourceOn;
    if (on == event->Triggered) {
      if (!on) state.Thresholds.DropThreshold(*event);
    } else if (on && event->Threshold > 0) {
      state.Thresholds.StartThreshold(*event, {record.Time, record.Milliseconds, tick}, record.Message,
                                      record.Metadata);
    } else {
      const ActionCommand command{AlarmFlag(*event, record, on), record.Time, record.Milliseconds, record.Message};
      reaction.FireEvent(*event, on, command, record.Metadata);
      reaction.QueueWebhookEvent(*event, record.Time, record.Milliseconds);
    }
  }
}

// Metadata is stored with the change that it caused, or else on its own.
void KeepLooseMetadata(const MetadataEventRecord& metadata, DispatchOutput& output) {
  if (metadata.Items.empty()) return;
  const bool carried = std::ranges::any_of(
      output.PendingActions, [&](const PendingAction& action) { return action.Metadata.Source == metadata.Source; });
  if (!carried) output.MetadataEvents.push_back(metadata);
}

}  // namespace

void DispatchEvents(const std::vector<AlarmSourceRecord>& records, std::uint32_t tick, LinkageState& state,
                    DispatchOutput& output) {
  Reaction reaction(state, output);
  for (const AlarmSourceRecord& record : records) {
    DispatchRecord(record, tick, state, reaction);
    KeepLooseMetadata(record.Metadata, output);
  }
  reaction.SendReplyAndStates();
}

}  // namespace quillon
