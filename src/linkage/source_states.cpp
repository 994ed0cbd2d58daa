#include "linkage/source_states.h"

#include <tuple>

namespace quillon {

void KnownSources::UpdateActiveSources(const AlarmSourceRecord& record, std::uint32_t tick) {
  auto& instances = SourceStates[record.Origin()];
  Instance& instance = instances.try_emplace(record.InstanceKey, Instance{instances.size()}).first->second;
  if (!record.State) {
    instance.OnSince.reset();
  } else if (!instance.OnSince) {
    instance.OnSince = {record.Time, record.Milliseconds, tick};
  }

  if (!IsLevelSourceType(record.SourceType)) return;
  auto& active = ActiveLevelSources[record.SourceType];
  if (record.State) {
    active.insert(record.InstanceKey);
  } else {
    active.erase(record.InstanceKey);
  }
}

bool KnownSources::HasActiveSources(EventSourceType levelType) const {
  const auto active = ActiveLevelSources.find(levelType);
  return active != ActiveLevelSources.end() && !active->second.empty();
}

std::optional<StateChange> KnownSources::GetSourceState(const TypedSource& source) const {
  const auto found = SourceStates.find(source);
  if (found == SourceStates.end()) return std::nullopt;

  const auto age = [](const Instance& on) { return std::tuple(on.OnSince->Time, on.OnSince->Milliseconds, on.Rank); };
  const Instance* earliest = nullptr;
  for (const auto& [key, instance] : found->second) {
    if (instance.OnSince && (earliest == nullptr || age(instance) < age(*earliest))) earliest = &instance;
  }
  return earliest != nullptr ? earliest->OnSince : std::nullopt;
}

}  // namespace quillon
