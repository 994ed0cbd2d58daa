/*
 * Keeps every event in one map ordered by position, and lists the same events by ID and by source
 * in two indexes that hold pointers into that map. Append fills all three, Redefine moves an event
 * from one source list to another, and Remove clears both index entries before the event itself
 * goes. Positions only count up, so the first entry of a selection is the earliest in the
 * configuration.
 */
#include "linkage/event_table.h"

#include <algorithm>
#include <utility>

#include "host/host_abi.h"

namespace quillon {
namespace {

template <typename Index>
void Unlist(Index& index, const typename Index::key_type& key, EventTable::Position position) {
  // The key must be listed, as the result is used unchecked. Dropping an emptied selection lets
  // Find take begin() of whatever it finds.
  const auto entry = index.find(key);
  entry->second.erase(position);
  if (entry->second.empty()) index.erase(entry);
}

}  // namespace

EventLinkage* EventTable::Find(std::uint32_t id) {
  const auto found = ById.find(id);
  return found != ById.end() ? found->second.begin()->second : nullptr;
}

const EventTable::Selection& EventTable::WithSource(const TypedSource& source) {
  static const Selection none;
  const auto found = BySource.find(source);
  return found != BySource.end() ? found->second : none;
}

const EventTable::Selection& EventTable::OfGroup(std::uint32_t groupId) {
  return WithSource({SourceTypeGroup, {QuillonModuleId, 0, groupId}});
}

EventLinkage& EventTable::Append(EventLinkage event) {
  const Position position = NextPosition++;
  EventLinkage& stored = Events.emplace(position, std::move(event)).first->second;
  ById[stored.ID].emplace(position, &stored);
  BySource[stored.Origin()].emplace(position, &stored);
  HighestId = std::max(HighestId, stored.ID);
  return stored;
}

// Reserves nothing: until the event is appended, a second call returns the same number. With 7 as
// the highest it gives 8.
std::uint32_t EventTable::NewId() {
  // Beyond the last 32-bit number the count starts over and takes what is free. In a delta, 0 means "a new event".
  std::uint32_t id = HighestId + 1;
  while (id == 0 || ById.contains(id)) ++id;
  return id;
}

void EventTable::Redefine(std::uint32_t id, const EventLinkage& definition) {
  const auto [position, event] = *ById.at(id).begin();
  // Must come before the fields change, because afterwards Origin() no longer leads to the list
  // that holds the event. The position stays, and with it the event's place in the configuration.
  Unlist(BySource, event->Origin(), position);
  event->TypeWord = definition.TypeWord;
  event->AssociationGUID = definition.AssociationGUID;
  event->Source = definition.Source;
  event->Target = definition.Target;
  event->Schedule = definition.Schedule;
  BySource[event->Origin()].emplace(position, event);
}

void EventTable::Remove(std::uint32_t id) {
  // The pair is copied, so position and event outlast the index entries erased below.
  const auto [position, event] = *ById.at(id).begin();
  Unlist(BySource, event->Origin(), position);
  Unlist(ById, id, position);
  Events.erase(position);
}

}  // namespace quillon
