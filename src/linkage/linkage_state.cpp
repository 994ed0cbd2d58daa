/*
 * Works out whether an event's source is on, and since when. Events of a group go by that group's
 * Alarm flag and last change, the others by the known sources, and GetActiveSince puts the
 * schedule in front of both. SendEventStates reports all events, then all groups, in one document.
 */
#include "linkage/linkage_state.h"

#include "linkage/documents/state_document.h"

namespace quillon {

StateChange LinkageState::Now() const {
  // The tick is read along with the time, so that a wait started from this change can measure how
  // long it has lasted.
  return {static_cast<std::uint32_t>(EventsHelper.Now()), 0, EventsHelper.TickMs()};
}

bool LinkageState::GetGroupState(std::uint32_t groupId) const {
  const SourceGroup* group = Groups.Find(groupId);
  return group != nullptr && group->Alarm;
}

void LinkageState::DropWaitsOfGroup(std::uint32_t groupId) {
  for (const auto& [position, event] : Events.OfGroup(groupId)) Thresholds.DropThreshold(*event);
}

std::optional<StateChange> LinkageState::EventSourceOnSince(const EventLinkage& event) const {
  if (event.SourceType() != SourceTypeGroup) return Sources.GetSourceState(event.Origin());
  if (!GetGroupState(event.GroupId())) return std::nullopt;
  // Find cannot return null here, because GetGroupState is true only for a group that exists.
  return Groups.Find(event.GroupId())->LastChange;
}

std::optional<StateChange> LinkageState::GetActiveSince(const EventLinkage& event) const {
  if (!ScheduleBit(event, HourOfWeek(EventsHelper.Now()))) return std::nullopt;
  return EventSourceOnSince(event);
}

void LinkageState::SendEventStates() const {
  StateDocument document(Events.All().size());
  for (const auto& [position, event] : Events.All()) document.Add(event);
  for (const SourceGroup& group : Groups.All()) document.Add(group);
  EventsHelper.SendXmlDocument(std::move(document).Finish(), HostTargetStatus);
}

}  // namespace quillon
