// What the host's documents say about a source.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/source_key.h"

namespace quillon {

// A key/value pair of an alarm, or with its operator and type a filter of a search.
struct MetadataItem {
  std::uint32_t Operator = 0;
  std::uint32_t Type = 0;
  std::string Key;
  std::string Value;
};

// The metadata of one alarm. Without items the other fields are zero too.
struct MetadataEventRecord {
  std::uint32_t Time = 0;
  std::uint32_t Milliseconds = 0;
  std::vector<MetadataItem> Items;
  SourceKey Source;
};

struct AlarmSourceRecord {
  SourceKey Source;
  EventSourceType SourceType = SourceTypeNone;
  std::string InstanceKey;  // Tells the instances of a level type apart: a sensor's label, a disk's name.
  bool Inverse = false;     // Only in a group entry: the member counts as in alarm while it is off.
  bool State = false;
  std::uint32_t Time = 0;  // Unix seconds
  std::uint32_t Milliseconds = 0;
  std::string Message;
  MetadataEventRecord Metadata;

  TypedSource Origin() const { return {SourceType, Source}; }
};

// When a source or a group took its present state: by the sender's clock, and by our own tick.
struct StateChange {
  std::uint32_t Time = 0;
  std::uint32_t Milliseconds = 0;
  std::uint32_t Tick = 0;
};

}  // namespace quillon
