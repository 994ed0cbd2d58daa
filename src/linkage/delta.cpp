#include "linkage/delta.h"

#include <utility>

#include "host/host_link.h"
#include "linkage/documents/event_xml.h"
#include "linkage/documents/group_xml.h"

namespace quillon {
namespace {

void Switch(EventLinkage& event, bool on, const LinkageState& state, Reaction& reaction) {
  const std::uint32_t now = state.Now().Time;
  event.Triggered = on;
  reaction.Command(event, {on, now});
  reaction.BuildPendingActions(event, on, now, 0);
}

// Brings an event that is off in line with its source.
void StartEvent(EventLinkage& event, LinkageState& state, Reaction& reaction) {
  if (event.Threshold <= 0 || !state.EventSourceOnSince(event)) state.Thresholds.DropThreshold(event);

  const std::optional<StateChange> since = state.GetActiveSince(event);
  if (!since) return;
  if (event.Threshold > 0) {
    state.Thresholds.StartThreshold(event, *since);
  } else {
    Switch(event, true, state, reaction);
  }
}

// The host manages the events of an association. Others may change their timing and nothing else.
bool IsForeignAssociation(const EventLinkage& stored, const EventLinkage& update) {
  return update.AssociationGUID.empty() && !stored.AssociationGUID.empty();
}

int LoggedId(const EventLinkage& event) { return static_cast<int>(event.ID); }

void UpdateEvent(EventLinkage& stored, const EventLinkage& update, LinkageState& state, Reaction& reaction) {
  const bool timingOnly = IsForeignAssociation(stored, update);
  if (timingOnly && update.PreAlarm == stored.PreAlarm && update.PostAlarm == stored.PostAlarm) {
    return HostLog(LogWarning,
                   "Event Id=%d is an association, only pre- and post-alarm changes allowed: config update will be "
                   "ignored",
                   LoggedId(stored));
  }

  if (stored.Triggered) Switch(stored, false, state, reaction);
  stored.PreAlarm = update.PreAlarm;
  stored.PostAlarm = update.PostAlarm;
  if (update.Threshold != ThresholdNotGiven) stored.Threshold = update.Threshold;
  state.Thresholds.Retime(stored);
  if (!timingOnly) {
    // The time that the old source has been on says nothing about the new one.
    if (update.Origin() != stored.Origin()) state.Thresholds.DropThreshold(stored);
    state.Events.Redefine(stored.ID, update);
  }
  StartEvent(stored, state, reaction);
}

void AddEvent(EventLinkage event, LinkageState& state, Reaction& reaction) {
  event.ID = state.Events.NewId();
  if (event.Threshold == ThresholdNotGiven) event.Threshold = 0;
  StartEvent(state.Events.Append(std::move(event)), state, reaction);
}

void DeleteEvent(EventLinkage& stored, const EventLinkage& update, LinkageState& state, Reaction& reaction) {
  if (IsForeignAssociation(stored, update)) {
    return HostLog(LogWarning, "Event Id=%d is an association: delete will be ignored", LoggedId(stored));
  }
  const std::uint32_t now = state.Now().Time;
  state.Thresholds.DropThreshold(stored);
  if (stored.Triggered) reaction.Command(stored, {false, now});
  reaction.BuildPendingActions(stored, false, now, 0);  // The database ignores an end without a begin.
  state.Events.Remove(stored.ID);
}

void UpdateSchedule(EventLinkage& stored, const EventLinkage& update) {
  if (IsForeignAssociation(stored, update)) {
    return HostLog(LogWarning, "Event Id=%d is an association: config update will be ignored", LoggedId(stored));
  }
  stored.Schedule = update.Schedule;
}

void RefreshGroup(SourceGroup& group, const LinkageState& state) {
  for (const auto& [source, entry] : group.Entries()) {
    group.SetEntryState(source, state.Sources.GetSourceState(source).has_value());
  }
  group.Evaluate(state.Now());
}

// Returns the stored group, or null when the definition is the one already stored.
SourceGroup* StoreGroup(SourceGroup definition, GroupTable& groups) {
  SourceGroup* stored = groups.Find(definition.ID);
  if (stored == nullptr) return &groups.Append(std::move(definition));
  if (stored->HasDefinitionOf(definition)) return nullptr;
  groups.Redefine(*stored, std::move(definition));
  return stored;
}

}  // namespace

const XMLElement* DeltaEvents(const XMLElement& root) {
  const XMLElement* events = root.FirstChildElement("Events");
  const bool valid =
      events != nullptr && IntAttributeOr0(root, "Delta") != 0 && IdAttribute(*events, "ID") == QuillonModuleId;
  return valid ? events : nullptr;
}

bool ApplyGroupDelta(const XMLElement& events, LinkageState& state, Reaction& reaction) {
  ParsedGroups parsed = ReadSourceGroups(events);
  bool anyChanged = false;
  bool anyRepeated = false;

  // The events of a deleted group keep their state, but not their waits.
  for (const std::uint32_t id : parsed.IdsToDelete) {
    anyChanged |= state.Groups.Remove(id);
    state.DropWaitsOfGroup(id);
  }

  EventTable::Selection toRestart;
  for (SourceGroup& definition : parsed.Groups) {
    SourceGroup* group = StoreGroup(std::move(definition), state.Groups);
    if (group == nullptr) {
      anyRepeated = true;
      continue;
    }
    anyChanged = true;
    RefreshGroup(*group, state);
    const EventTable::Selection& ofGroup = state.Events.OfGroup(group->ID);
    toRestart.insert(ofGroup.begin(), ofGroup.end());
  }

  for (const auto& [position, event] : toRestart) {
    if (event->Triggered) Switch(*event, false, state, reaction);
    StartEvent(*event, state, reaction);
  }
  return anyChanged || !anyRepeated;
}

bool ApplyEventDelta(const XMLElement& events, LinkageState& state, Reaction& reaction) {
  const std::vector<EventLinkage> updates = ReadEvents(events);
  for (const EventLinkage& update : updates) {
    if (update.ID == 0 && !update.Delete && !update.ScheduleOnly) {
      AddEvent(update, state, reaction);
      continue;
    }
    EventLinkage* stored = state.Events.Find(update.ID);
    if (stored == nullptr) continue;
    if (update.Delete) {
      DeleteEvent(*stored, update, state, reaction);
    } else if (update.ScheduleOnly) {
      UpdateSchedule(*stored, update);
    } else {
      UpdateEvent(*stored, update, state, reaction);
    }
  }
  return !updates.empty();
}

}  // namespace quillon
