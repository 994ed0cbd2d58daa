// The changes that a configuration update makes to groups and events. An event that a delta turns on or off is
// commanded and logged with the present time; no webhook is queued for it.
#pragma once

#include "linkage/linkage_state.h"
#include "linkage/reaction.h"
#include "xml/xml_helpers.h"

namespace quillon {

// The Events element of an update that is a delta addressed to this plug-in, or null.
const XMLElement* DeltaEvents(const XMLElement& root);

// Deletes, adds and replaces groups, and restarts the events of those added or replaced. The result is false only when
// a group was repeated unchanged and none was changed: a host may rely on the echo of any other delta.
bool ApplyGroupDelta(const XMLElement& events, LinkageState& state, Reaction& reaction);

// Deletes, adds and changes events. True when the delta holds any usable Event element, whatever came of it.
bool ApplyEventDelta(const XMLElement& events, LinkageState& state, Reaction& reaction);

}  // namespace quillon
