// The bookmarks of the host's cases: named time ranges over a set of resources.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "xml/xml_helpers.h"

namespace quillon {

// A video or audio input, packed like a PackedSourceId with the context on top. Audio inputs count from 32.
struct InputSource {
  std::array<std::uint8_t, 4> PackedBytes{};  // least significant first
  std::strong_ordering operator<=>(const InputSource&) const = default;
};

struct PosPort {
  std::int32_t PortId = 0;
  std::strong_ordering operator<=>(const PosPort&) const = default;
};

// The source of one of this plug-in's events.
struct EventSource {
  std::int32_t EventId = 0;
  std::strong_ordering operator<=>(const EventSource&) const = default;
};

struct AccessInput {
  std::int32_t AccessDevicesId = 0;
  std::int32_t DeviceNumber = 0;
  std::int32_t InputId = 0;
  std::strong_ordering operator<=>(const AccessInput&) const = default;
};

struct AnalyticsRule {
  std::int32_t AnalyticsId = 0;
  std::int32_t DeviceNumber = 0;
  std::int32_t InputNumber = 0;
  std::int32_t RuleId = 0;
  std::strong_ordering operator<=>(const AnalyticsRule&) const = default;
};

// Resources order by kind, then field by field.
using BookmarkResource = std::variant<InputSource, PosPort, EventSource, AccessInput, AnalyticsRule>;

// What a bookmark covers. The times are Unix seconds, both included.
struct BookmarkScope {
  std::int64_t Start = 0;
  std::int64_t End = 0;
  std::vector<BookmarkResource> Resources;
};

// The order of the resources does not count; how often one is named does.
bool BookmarkChanged(const BookmarkScope& stored, const BookmarkScope& received);

// The texts point into the document. A deleted record has only its two IDs.
struct BookmarkRecord {
  std::string_view ID;
  std::string_view CaseID;
  std::string_view Name;
  std::optional<std::string_view> Description;
  BookmarkScope Scope;
  bool Deleted = false;
};

enum BookmarkGroup : unsigned {
  BookmarkGroupDevices = 1,  // InputSource
  BookmarkGroupEvents = 2,   // EventSource, AccessInput, AnalyticsRule
  BookmarkGroupPosAtm = 4,   // PosPort
};

}  // namespace quillon

namespace hx {

class BookmarkResources {
 public:
  virtual ~BookmarkResources() = default;

  // The record is valid only during the call.
  virtual void OnBookmark(const quillon::BookmarkRecord& record) = 0;
};

}  // namespace hx

namespace quillon {

// Hands each Bookmark child to the sink, in order, with the resources of the chosen groups. Whatever is malformed is
// skipped without a word.
void ParseBookmarks(const XMLElement& parent, std::string_view caseId, unsigned groups, hx::BookmarkResources& sink);

}  // namespace quillon
