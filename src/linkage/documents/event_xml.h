// The Event elements of the configuration and of its deltas.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "records/event_linkage.h"
#include "xml/xml_helpers.h"

namespace quillon {

// The Threshold of a parsed event whose element gives none.
inline constexpr std::int32_t ThresholdNotGiven = -1;

// The Event children, in order. One that cannot be used is logged and left out.
std::vector<EventLinkage> ReadEvents(const XMLElement& events);

// Appends the event's Event element.
void WriteEventLinkage(const EventLinkage& event, XMLElement& parent);

}  // namespace quillon
