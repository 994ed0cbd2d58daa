#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "records/alarm_source.h"
#include "records/source_key.h"

namespace quillon {

struct GroupEntry {
  bool Inverse = false;
  bool State = false;

  bool InAlarm() const { return State != Inverse; }
};

// A named set of sources whose combined state is itself a source.
class SourceGroup {
 public:
  std::uint32_t ID = 0;
  std::string Name;
  bool Any = false;  // In alarm when any entry is, rather than when all are.

  // The state as last evaluated. It is no part of the definition.
  bool Alarm = false;
  StateChange LastChange;

  const std::map<TypedSource, GroupEntry>& Entries() const { return Members; }

  // Adds a member that is off, unless the group already has it.
  void AddEntry(const TypedSource& source, bool inverse);

  // Records a member's state without evaluating the group.
  void SetEntryState(const TypedSource& source, bool state);

  // Records a member's state, and evaluates the group if the member now disagrees with it.
  void UpdateEntry(const TypedSource& source, bool state, StateChange when);

  // Recomputes Alarm in constant time and notes when it changed. An empty group is in alarm unless Any is set.
  void Evaluate(StateChange when);

  bool HasDefinitionOf(const SourceGroup& other) const;

 private:
  std::map<TypedSource, GroupEntry> Members;
  std::size_t MembersInAlarm = 0;
};

}  // namespace quillon
