#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>

#include "records/event_linkage.h"

namespace quillon {

// The configured events in configuration order, found by ID or by source in constant time. An event keeps its address
// until it is removed. Its ID never changes, and its source changes only through Redefine.
class EventTable {
 public:
  // Where an event stands in the configuration: later events have higher positions.
  using Position = std::uint64_t;
  using Selection = std::map<Position, EventLinkage*>;

  const std::map<Position, EventLinkage>& All() const { return Events; }

  // The first event with the ID, or null.
  EventLinkage* Find(std::uint32_t id);

  const Selection& WithSource(const TypedSource& source);
  const Selection& OfGroup(std::uint32_t groupId);

  EventLinkage& Append(EventLinkage event);

  // An ID that no event has: one above the highest that was ever in the table.
  std::uint32_t NewId();

  // These two act on the first event with the ID, which must exist.
  void Redefine(std::uint32_t id, const EventLinkage& definition);
  void Remove(std::uint32_t id);

 private:
  std::map<Position, EventLinkage> Events;
  std::unordered_map<std::uint32_t, Selection> ById;  // A file edited by hand may repeat an ID.
  std::unordered_map<TypedSource, Selection, TypedSourceHash> BySource;
  Position NextPosition = 0;
  std::uint32_t HighestId = 0;
};

}  // namespace quillon
