/*
 * Tracks for each source which of its instances are on and since when. Updates keep a running
 * count of those, and the query picks the earliest.
 */
#include "linkage/source_states.h"

#include <tuple>

namespace quillon {

bool KnownSources::UpdateActiveSources(const AlarmSourceRecord& record, std::uint32_t tick) {
  auto& [instances, instancesOn] = SourceStates[record.Origin()];
  // The size is taken before the insertion, so ranks run 0, 1, 2. A known instance keeps its rank
  // and state.
  Instance& instance = instances.try_emplace(record.InstanceKey, Instance{instances.size()}).first->second;
  // Only real transitions touch the count: on, on, off gives 1, 1, 0, and the first time stands.
  if (record.State && !instance.OnSince) {
    instance.OnSince = {record.Time, record.Milliseconds, tick};
    ++instancesOn;
  } else if (!record.State && instance.OnSince) {
    instance.OnSince.reset();
    --instancesOn;
  }
  return instancesOn != 0;
}

std::optional<StateChange> KnownSources::GetSourceState(const TypedSource& source) const {
  const auto found = SourceStates.find(source);
  if (found == SourceStates.end()) return std::nullopt;

  // Ranks differ within a source, so equal times still give one answer, whatever the order of the
  // unordered map.
  const auto age = [](const Instance& on) { return std::tuple(on.OnSince->Time, on.OnSince->Milliseconds, on.Rank); };
  const Instance* earliest = nullptr;
  for (const auto& [key, instance] : found->second.Instances) {
    if (instance.OnSince && (earliest == nullptr || age(instance) < age(*earliest))) earliest = &instance;
  }
  return earliest != nullptr ? earliest->OnSince : std::nullopt;
}

}  // namespace quillon
