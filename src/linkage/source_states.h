#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "records/alarm_source.h"

namespace quillon {

// The last known state of every source that an alarm has named.
class KnownSources {
 public:
  // The tick is that of the alarm's arrival. An alarm that repeats the known state changes nothing.
  void UpdateActiveSources(const AlarmSourceRecord& record, std::uint32_t tick);

  // Whether any instance of the level type is on, whichever device it belongs to.
  bool HasActiveSources(EventSourceType levelType) const;

  // When the source turned on, or nothing when it is off. Of several instances the earliest counts.
  std::optional<StateChange> GetSourceState(const TypedSource& source) const;

 private:
  struct Instance {
    std::size_t Rank = 0;  // Instances rank in the order in which they were first seen.
    std::optional<StateChange> OnSince;
  };

  std::unordered_map<TypedSource, std::map<std::string, Instance>, TypedSourceHash> SourceStates;
  std::map<EventSourceType, std::unordered_set<std::string>> ActiveLevelSources;
};

}  // namespace quillon
