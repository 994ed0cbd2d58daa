#pragma once

#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "records/source_group.h"

namespace quillon {

// The source groups in configuration order, found by ID or by member in constant time. A group keeps its address until
// it is removed. Its ID never changes, and its members change only through Redefine.
class GroupTable {
 public:
  std::list<SourceGroup>& All() { return Groups; }
  const std::list<SourceGroup>& All() const { return Groups; }

  // The first group with the ID, or null.
  SourceGroup* Find(std::uint32_t id) const;

  // In no particular order.
  const std::vector<SourceGroup*>& Containing(const TypedSource& source) const;

  SourceGroup& Append(SourceGroup group);

  // The stored group keeps its Alarm and the time of its last change.
  void Redefine(SourceGroup& stored, SourceGroup definition);

  // Removes the first group with the ID and says whether there was one.
  bool Remove(std::uint32_t id);

 private:
  void ListMembers(SourceGroup& group);
  void UnlistMembers(SourceGroup& group);

  std::list<SourceGroup> Groups;
  std::unordered_map<std::uint32_t, std::vector<std::list<SourceGroup>::iterator>> ById;
  std::unordered_map<TypedSource, std::vector<SourceGroup*>, TypedSourceHash> ByMember;
};

}  // namespace quillon
