// The parts of ParseAlarmSources.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "records/alarm_source.h"
#include "xml/xml_helpers.h"

namespace quillon {

// One walk over a document, and the records found so far.
struct SourceWalk {
  bool Live = false;
  std::vector<AlarmSourceRecord> Records;

  // Whether the element has the integer attributes that only a live document must supply.
  template <typename... Names>
  bool HasIfLive(const XMLElement& element, Names... names) const {
    return !Live || (HasIntAttribute(element, names) && ...);
  }

  // Appends a record with the Time, Milliseconds and Message of the element that reports. Unless the document is
  // live it is off and its Time is 0. The reference lasts until the next record is added.
  AlarmSourceRecord& Add(EventSourceType type, SourceKey key, bool on, const XMLElement& reporter);
};

// Gives the EventMetadata children of the reporter to the first record with that key. When there is no such record,
// one of the given type is added, off.
void ParseEventMetadata(const SourceKey& key, EventSourceType type, const XMLElement& reporter, SourceWalk& walk);

// An element below a Device, with the number of the Context that it stands in, or 0.
struct ElementInContext {
  const XMLElement& Element;
  std::uint32_t Number;
  std::uint32_t Context;
};

// The numbered elements at the path, first those directly below the Device, then those in its numbered Contexts.
std::vector<ElementInContext> SelectInContexts(const XMLElement& device, std::string_view path);

// Each reads all children of the root that are of its kind.
void ReadDevices(const XMLElement& root, SourceWalk& walk);
void ReadAccessDevices(const XMLElement& root, SourceWalk& walk);
void ReadAnalytics(const XMLElement& root, SourceWalk& walk);
void ReadPosAtm(const XMLElement& root, SourceWalk& walk);

}  // namespace quillon
