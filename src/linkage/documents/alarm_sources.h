#pragma once

#include <vector>

#include "records/alarm_source.h"
#include "xml/xml_helpers.h"

namespace quillon {

// Reads the source chains directly below the root, kind by kind rather than in document order. An element that lacks
// what it needs is skipped with its contents. Any thread.
//
// A live document reports states and needs their times. Otherwise the chains merely name sources, as in an event,
// a group entry or a search.
std::vector<AlarmSourceRecord> ParseAlarmSources(const XMLElement& root, bool live);

}  // namespace quillon
