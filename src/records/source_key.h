// What identifies an alarm source or an action target.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillon {

// The values are the host's. They are stored in the database and sent to webhook receivers.
enum EventSourceType : std::uint32_t {
  SourceTypeNone = 0,
  SourceTypeVideoLoss = 1,
  SourceTypeVideoMotion = 2,
  SourceTypeInputAlarm = 3,
  SourceTypePosDevice = 4,
  SourceTypePosProfile = 5,
  SourceTypeDeviceButton = 6,
  SourceTypeDeviceTemperature = 7,
  SourceTypeStorage = 8,
  SourceTypeChannelConnection = 9,
  SourceTypeStorageContentAge = 10,
  SourceTypeArchiveContentAge = 11,
  SourceTypeGroup = 12,
  SourceTypePowerSupply = 13,
  SourceTypeAutoConnection = 14,
  SourceTypeAccessDeviceHealth = 15,
  SourceTypeSoftTrigger = 16,
  SourceTypeAnalyticsRule = 18,
  SourceTypeDeviceFailure = 19,
  SourceTypeAudioChannelConnection = 20,
  SourceTypeDeviceConnection = 21,
  SourceTypeMemoryThrottling = 22,
  SourceTypeDeviceFan = 23,
  SourceTypeTimeTrigger = 24,
  SourceTypeSensorTemperature = 25,
  SourceTypeSensorFanSpeed = 26,
  SourceTypeSensorVoltage = 27,
  SourceTypeArchive = 28,
  SourceTypeArchiveTask = 29,
  SourceTypeAccessDeviceConnection = 30,
  SourceTypeAccessInputAlarm = 31,
  SourceTypeAccessInputAlert = 32,
  SourceTypeSerialDevice = 33,
  SourceTypeRecordIdle = 34,
};

// A level type is a lasting condition with many instances, such as disks. A source of such a type is on while
// any of its instances is.
bool IsLevelSourceType(EventSourceType type);

// What each id means depends on the source or action type. Keys order by their ids, then by their strings.
struct SourceKey {
  std::uint32_t id0 = 0;
  std::uint32_t id1 = 0;
  std::uint32_t id2 = 0;
  std::uint32_t id3 = 0;
  std::vector<std::string> KeyStrings;  // Only a webhook target has any: its target ID and its route ID.

  std::strong_ordering operator<=>(const SourceKey&) const = default;
};

// The bits of id0 that name the host's module.
inline constexpr std::uint32_t ModuleBits = 0x0FFF0000;

// The 32-bit form: id3 in bits 28-31, the module in bits 16-27, id1 in bits 8-15 and id2 in bits 0-7.
std::uint32_t PackedSourceId(const SourceKey& key);

// One source, fully identified: a camera has the same key for motion and for video loss.
struct TypedSource {
  EventSourceType Type = SourceTypeNone;
  SourceKey Key;

  std::strong_ordering operator<=>(const TypedSource&) const = default;
};

struct TypedSourceHash {
  std::size_t operator()(const TypedSource& source) const;
};

}  // namespace quillon
