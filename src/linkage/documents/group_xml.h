// The SourceGroup elements of the configuration and of its deltas.
#pragma once

#include <cstdint>
#include <vector>

#include "records/source_group.h"
#include "xml/xml_helpers.h"

namespace quillon {

struct ParsedGroups {
  std::vector<SourceGroup> Groups;  // All their members are off.
  std::vector<std::uint32_t> IdsToDelete;
};

// The SourceGroup children, in order. One without an ID, or a definition without a Name, is skipped.
ParsedGroups ReadSourceGroups(const XMLElement& events);

// Appends the group's SourceGroup element.
void WriteSourceGroup(const SourceGroup& group, XMLElement& parent);

}  // namespace quillon
