/*
 * Builds the JSON text that webhook receivers get. BuildWebhookBody wraps the server's address and
 * a list of events in one object; BuildWebhookEventJson writes each event as a complete object of
 * its own, which is then spliced into the list as raw text. An event that yields no object is
 * logged and left out, so it does not cost the others their delivery. Which fields describe the
 * source, and how its id is put together, depends on the source type.
 */
#include "webhook/event_json.h"

#include <array>
#include <cstdio>
#include <ctime>
#include <utility>

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "host/host_link.h"

namespace quillon {
namespace {

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// Numbers that do not fit a signed 32-bit integer carry six decimals.
void WriteNumber(JsonWriter& json, const char* name, std::uint32_t number) {
  // The largest value written plainly is 2147483647; the next one becomes 2147483648.000000.
  const std::string text = std::to_string(number) + (std::in_range<std::int32_t>(number) ? "" : ".000000");
  json.Key(name);
  // Written raw, since the writer's own number methods would not keep the six decimals.
  json.RawValue(text.data(), text.size(), rapidjson::kNumberType);
}

// The number by which receivers know the source; nothing for the server's own conditions.
std::optional<std::uint32_t> SourceId(EventSourceType type, const SourceKey& key) {
  constexpr std::uint32_t TimeTriggerBit = 0x10000000;
  constexpr std::uint32_t AudioBit = 0x80;
  constexpr std::uint32_t PosDeviceModule = 0xD0000;
  const std::uint32_t owner = key.id0 & ModuleBits;
  // Only the low byte of id1 survives, moved to bits 8-15: 0x103 becomes 0x300.
  const std::uint32_t device = (key.id1 << 8) & 0xFFFF;

  switch (type) {
    case SourceTypeVideoLoss:
    case SourceTypeVideoMotion:
    case SourceTypeInputAlarm:
    case SourceTypeDeviceButton:
    case SourceTypeDeviceTemperature:
    case SourceTypeChannelConnection:
    case SourceTypePowerSupply:
    case SourceTypeAccessDeviceHealth:
    case SourceTypeDeviceFailure:
    case SourceTypeDeviceConnection:
    case SourceTypeDeviceFan:
    case SourceTypeAccessDeviceConnection:
    case SourceTypeAccessInputAlarm:
    case SourceTypeAccessInputAlert:
    case SourceTypeSerialDevice:
    case SourceTypeRecordIdle:
      return PackedSourceId(key);
    case SourceTypeAutoConnection:
      // Here id1 fills all 16 low bits, where the packed form gives it eight, and id2 is not used.
      return (key.id3 << 28) | owner | (key.id1 & 0xFFFF);
    case SourceTypeGroup:
      return key.id2;
    case SourceTypeSoftTrigger:
      return owner | (key.id2 & 0xFFFF);
    case SourceTypeTimeTrigger:
      return owner | (key.id2 & 0xFFFF) | TimeTriggerBit;
    case SourceTypeAnalyticsRule:
      return owner | device;
    case SourceTypeAudioChannelConnection:
      // With id1 1 and id2 2 the low 16 bits are 0x100 | 0x02 | 0x80 = 0x182.
      return owner | device | (key.id2 & 0xFF) | AudioBit;
    case SourceTypePosDevice:
      // id0 plays no part: the module bits are fixed, so id1 2 gives 0xD0200.
      return device | PosDeviceModule;
    case SourceTypePosProfile:
      return owner | (key.id1 & 0xFF);
    default:
      // The source object then has no id field, but it still has its type.
      return std::nullopt;
  }
}

void AddWebhookSourceFields(EventSourceType type, const SourceKey& key, JsonWriter& json) {
  WriteNumber(json, "type", type);
  if (const auto id = SourceId(type, key)) WriteNumber(json, "id", *id);
  // Two bytes in one number: id2 2 and id3 5 give 0x205, written as 517.
  if (type == SourceTypeAnalyticsRule) WriteNumber(json, "rule", ((key.id2 << 8) & 0xFFFF) | (key.id3 & 0xFF));
  if ((type == SourceTypePosDevice || type == SourceTypePosProfile) && key.id2 != 0) {
    // The number is id2 either way; id3 only chooses the name it is sent under. With id2 zero
    // neither field is written.
    WriteNumber(json, key.id3 != 0 ? "rule" : "keyword", key.id2);
  }
}

}  // namespace

// Milliseconds of 1000 and more carry into the seconds: 1 second and 2500 milliseconds give
// 1970-01-01T00:00:03.500000Z.
std::string FormatWebhookTimestamp(std::int32_t seconds, std::uint32_t milliseconds) {
  // Not through a stream, whose digits would follow the host's locale.
  const std::time_t whole = std::time_t{seconds} + milliseconds / 1000;
  std::tm utc{};
  gmtime_r(&whole, &utc);
  std::array<char, sizeof "1970-01-01T00:00:00"> dateAndTime{};
  std::strftime(dateAndTime.data(), dateAndTime.size(), "%Y-%m-%dT%H:%M:%S", &utc);
  std::array<char, sizeof ".000000"> fraction{};
  // Padded to three digits, so 7 milliseconds give .007000. On a whole second the array stays
  // empty and the timestamp has no fraction.
  if (milliseconds % 1000 != 0) std::snprintf(fraction.data(), fraction.size(), ".%03u000", milliseconds % 1000);
  return std::string(dateAndTime.data()) + fraction.data() + 'Z';
}

std::optional<std::string> BuildWebhookEventJson(const WebhookEvent& event) {
  // Refused before anything is written, so the caller never gets half an object.
  if (event.SourceType == SourceTypeNone || event.SourceType > SourceTypeRecordIdle) return std::nullopt;

  rapidjson::StringBuffer text;
  JsonWriter json(text);
  json.StartObject();
  WriteNumber(json, "id", event.EventId);
  json.Key("alarmed");
  json.Bool(event.Alarmed);
  json.Key("ts");
  json.String(FormatWebhookTimestamp(static_cast<std::int32_t>(event.Time), event.Milliseconds).c_str());
  json.Key("source");
  json.StartObject();
  AddWebhookSourceFields(event.SourceType, event.Source, json);
  json.EndObject();
  json.EndObject();
  return text.GetString();
}

std::string BuildWebhookBody(const std::string& serverMac, const std::vector<WebhookEvent>& events) {
  rapidjson::StringBuffer text;
  JsonWriter json(text);
  json.StartObject();
  json.Key("server");
  json.StartObject();
  json.Key("mac");
  json.String(serverMac.c_str());
  json.EndObject();
  json.Key("events");
  json.StartArray();
  for (const WebhookEvent& event : events) {
    if (const auto object = BuildWebhookEventJson(event)) {
      // The text is finished JSON, so it must go in unescaped; as a string value it would arrive
      // quoted. The writer still puts the commas between elements.
      json.RawValue(object->data(), object->size(), rapidjson::kObjectType);
    } else {
      HostLog(LogWarning, "failed to generate webhook payload for source type %d", static_cast<int>(event.SourceType));
    }
  }
  json.EndArray();
  json.EndObject();
  // The returned string is a copy, as the buffer ends with this function.
  return text.GetString();
}

}  // namespace quillon
