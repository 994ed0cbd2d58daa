/*
 * Stores groups in a list, whose nodes never move, and indexes them with iterators by ID and
 * pointers by member. Append, Redefine and Remove keep the indexes in step with the list.
 */
#include "linkage/group_table.h"

#include <utility>

namespace quillon {

SourceGroup* GroupTable::Find(std::uint32_t id) const {
  const auto found = ById.find(id);
  return found != ById.end() ? &*found->second.front() : nullptr;
}

const std::vector<SourceGroup*>& GroupTable::Containing(const TypedSource& source) const {
  static const std::vector<SourceGroup*> none;
  const auto found = ByMember.find(source);
  return found != ByMember.end() ? found->second : none;
}

SourceGroup& GroupTable::Append(SourceGroup group) {
  const auto stored = Groups.insert(Groups.end(), std::move(group));
  ById[stored->ID].push_back(stored);
  ListMembers(*stored);
  return *stored;
}

// The definition must carry the stored ID, since ById is not updated here. The old members are
// unlisted while Entries() still names them, and the new ones are listed after the move.
void GroupTable::Redefine(SourceGroup& stored, SourceGroup definition) {
  definition.Alarm = stored.Alarm;
  definition.LastChange = stored.LastChange;
  UnlistMembers(stored);
  stored = std::move(definition);
  ListMembers(stored);
}

bool GroupTable::Remove(std::uint32_t id) {
  const auto found = ById.find(id);
  if (found == ById.end()) return false;

  auto& withId = found->second;
  // Both steps read the group through the iterator, so it leaves the vector last. If two groups
  // share an ID, the later one is found from then on.
  UnlistMembers(*withId.front());
  Groups.erase(withId.front());
  withId.erase(withId.begin());
  if (withId.empty()) ById.erase(found);
  return true;
}

void GroupTable::ListMembers(SourceGroup& group) {
  for (const auto& [source, entry] : group.Entries()) ByMember[source].push_back(&group);
}

void GroupTable::UnlistMembers(SourceGroup& group) {
  for (const auto& [source, entry] : group.Entries()) {
    const auto groups = ByMember.find(source);
    std::erase(groups->second, &group);
    if (groups->second.empty()) ByMember.erase(groups);
  }
}

}  // namespace quillon
