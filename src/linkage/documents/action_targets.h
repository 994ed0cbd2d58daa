#pragma once

#include <vector>

#include "records/event_linkage.h"
#include "xml/xml_helpers.h"

namespace quillon {

struct ActionTarget {
  ActionType Type = ActionTypeNone;
  SourceKey Key;
};

// Reads the target chains of an Action element, kind by kind rather than in document order. A chain that lacks what it
// needs is skipped.
std::vector<ActionTarget> ParseActionTargets(const XMLElement& action);

}  // namespace quillon
