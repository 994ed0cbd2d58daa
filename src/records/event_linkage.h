#pragma once

#include <bitset>
#include <cstdint>
#include <string>

#include "records/source_key.h"

namespace quillon {

// The values are the action's bits in the type word, which is also how the database stores them.
enum ActionType : std::uint32_t {
  ActionTypeNone = 0,
  ActionTypeVideoInput = 0x100,
  ActionTypeAudio = 0x200,
  ActionTypeOutputTrigger = 0x300,
  ActionTypePtz = 0x400,
  ActionTypeVideoOutput = 0x500,
  ActionTypeNotify = 0x600,
  ActionTypeExport = 0x700,
  ActionTypeArchive = 0x800,
  ActionTypeAccessOutput = 0x900,
  ActionTypeWebhook = 0xA00,
  ActionTypeAnalyze = 0xB00,
};

inline constexpr std::uint32_t HoursPerWeek = 168;

// Bit 0 is Sunday 00:00-00:59 in local time.
using WeekSchedule = std::bitset<HoursPerWeek>;

// One configured event: this source, in these hours, triggers this action.
struct EventLinkage {
  static constexpr std::uint32_t SourceTypeBits = 0x00FF;
  static constexpr std::uint32_t ActionTypeBits = 0x7F00;
  static constexpr std::uint32_t LogBit = 0x8000;

  std::uint32_t ID = 0;
  std::uint32_t PreAlarm = 0;   // seconds of recording before the alarm
  std::uint32_t PostAlarm = 0;  // and after it
  std::uint32_t TypeWord = 0;
  std::string AssociationGUID;  // Not empty when the host manages the event as part of an association.
  SourceKey Source;
  SourceKey Target;
  WeekSchedule Schedule;
  bool Triggered = false;
  bool Delete = false;         // Only in a parsed event: the element asks for deletion.
  bool ScheduleOnly = false;   // Only in a parsed event: the element has a schedule and no source.
  std::int32_t Threshold = 0;  // Seconds that the source must stay on first; none unless positive.

  EventSourceType SourceType() const { return static_cast<EventSourceType>(TypeWord & SourceTypeBits); }
  ActionType Action() const { return static_cast<ActionType>(TypeWord & ActionTypeBits); }
  bool Logs() const { return (TypeWord & LogBit) != 0; }
  TypedSource Origin() const { return {SourceType(), Source}; }

  // Meaningful when the source is a group.
  std::uint32_t GroupId() const { return Source.id2; }
};

// The hour of the week of a Unix time, in local time.
std::uint32_t HourOfWeek(std::int64_t time);

// Whether the event may turn on in that hour of the week.
inline bool ScheduleBit(const EventLinkage& event, std::uint64_t hour) {
  return hour < HoursPerWeek && event.Schedule[hour];
}

}  // namespace quillon
