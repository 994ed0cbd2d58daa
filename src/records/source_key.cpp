/*
 * Classifies source types, packs a key's ids into one number and hashes typed sources for
 * unordered containers.
 */
#include "records/source_key.h"

namespace quillon {

bool IsLevelSourceType(EventSourceType type) {
  switch (type) {
    case SourceTypeStorage:
    case SourceTypeArchiveContentAge:
    case SourceTypeAccessDeviceHealth:
    case SourceTypeSensorTemperature:
    case SourceTypeSensorFanSpeed:
    case SourceTypeSensorVoltage:
    case SourceTypeArchive:
    case SourceTypeArchiveTask:
      return true;
    default:
      return false;
  }
}

std::uint32_t PackedSourceId(const SourceKey& key) {
  // For example, id0 0x20000, id1 3, id2 5 and id3 1 give 0x10020305. Higher bits of id1 and id2
  // are cut off, so different keys can share a number.
  return (key.id3 << 28) | (key.id0 & ModuleBits) | ((key.id1 << 8) & 0xFFFF) | (key.id2 & 0xFF);
}

std::size_t TypedSourceHash::operator()(const TypedSource& source) const {
  constexpr std::size_t Multiplier = 0x9E3779B97F4A7C15;  // odd, with its bits well spread
  std::size_t hash = source.Type;
  // KeyStrings are left out: keys that differ only there collide, and equality tells them apart.
  for (const std::uint32_t id : {source.Key.id0, source.Key.id1, source.Key.id2, source.Key.id3}) {
    hash = hash * Multiplier + id;
  }
  return hash;
}

}  // namespace quillon
