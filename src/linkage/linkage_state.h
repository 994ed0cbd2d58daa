#pragma once

#include <optional>

#include "linkage/event_table.h"
#include "linkage/events_helper.h"
#include "linkage/group_table.h"
#include "linkage/source_states.h"
#include "linkage/threshold_waits.h"
#include "xml/xml_helpers.h"

namespace quillon {

// What the engine works on: the events and groups, and what is on at the moment. The latter is never stored, so after
// a restart everything is off. It has no lock of its own.
struct LinkageState {
  hx::CEventsHelper& EventsHelper;
  EventTable Events;
  GroupTable Groups;
  KnownSources Sources;
  ThresholdWaits Thresholds{EventsHelper};
  XMLDocument Reply{};  // Each Reaction in turn builds its commands here, in memory that is already allocated.

  // The present, in whole seconds, for changes that no alarm has dated.
  StateChange Now() const;

  // A group that does not exist is off.
  bool GetGroupState(std::uint32_t groupId) const;

  // For a group that is off or gone, in any hour. A wait left behind would count for the group's next alarm.
  void DropWaitsOfGroup(std::uint32_t groupId);

  // When the event's source or group turned on, or nothing when it is off.
  std::optional<StateChange> EventSourceOnSince(const EventLinkage& event) const;

  // The same, but nothing either when the event is not scheduled for the present hour.
  std::optional<StateChange> GetActiveSince(const EventLinkage& event) const;
  bool IsSourceActive(const EventLinkage& event) const { return GetActiveSince(event).has_value(); }

  // Tells the host the state of every event and every group.
  void SendEventStates() const;
};

}  // namespace quillon
