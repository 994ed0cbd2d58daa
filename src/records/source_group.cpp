/*
 * Keeps a running count of the members in alarm, so that a group's state follows from comparing
 * the count with zero or with the number of members. AddEntry and SetEntryState keep the count
 * right but leave Alarm as it was until Evaluate runs.
 */
#include "records/source_group.h"

#include <algorithm>

namespace quillon {

void SourceGroup::AddEntry(const TypedSource& source, bool inverse) {
  // An inverse member starts off and so counts as in alarm at once. A duplicate keeps its first
  // Inverse and is not counted twice.
  const auto [member, added] = Members.try_emplace(source, GroupEntry{.Inverse = inverse});
  if (added && member->second.InAlarm()) ++MembersInAlarm;
}

void SourceGroup::SetEntryState(const TypedSource& source, bool state) {
  // The source must be a member already; at() throws otherwise.
  GroupEntry& entry = Members.at(source);
  if (entry.State == state) return;
  entry.State = state;
  MembersInAlarm = entry.InAlarm() ? MembersInAlarm + 1 : MembersInAlarm - 1;
}

void SourceGroup::UpdateEntry(const TypedSource& source, bool state, StateChange when) {
  SetEntryState(source, state);
  // If Alarm was up to date, a member that agrees with it cannot have changed it, so the
  // evaluation is skipped.
  if (Members.at(source).InAlarm() != Alarm) Evaluate(when);
}

void SourceGroup::Evaluate(StateChange when) {
  const bool alarm = Any ? MembersInAlarm > 0 : MembersInAlarm == Members.size();
  if (alarm != Alarm) LastChange = when;
  Alarm = alarm;
}

bool SourceGroup::HasDefinitionOf(const SourceGroup& other) const {
  const auto sameMember = [](const auto& a, const auto& b) {
    return a.first == b.first && a.second.Inverse == b.second.Inverse;
  };
  return ID == other.ID && Any == other.Any && Name == other.Name &&
         std::ranges::equal(Members, other.Members, sameMember);
}

}  // namespace quillon
