#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>

#include "records/alarm_source.h"

namespace quillon {

// The last known state of every source that an alarm has named.
class KnownSources {
 public:
  // The tick is that of the alarm's arrival. An alarm that repeats the known state changes nothing. Returns whether
  // the source is on now, which it is while any instance under its own key is.
  bool UpdateActiveSources(const AlarmSourceRecord& record, std::uint32_t tick);

  // When the source turned on, or nothing when it is off. Of several instances the earliest counts.
  std::optional<StateChange> GetSourceState(const TypedSource& source) const;

 private:
  struct Instance {
    std::size_t Rank = 0;  // Instances rank in the order in which they were first seen.
    std::optional<StateChange> OnSince;
  };

  struct Source {
    std::unordered_map<std::string, Instance> Instances;  // Only a level type has more than one.
    std::size_t InstancesOn = 0;
  };

  std::unordered_map<TypedSource, Source, TypedSourceHash> SourceStates;
};

}  // namespace quillon
