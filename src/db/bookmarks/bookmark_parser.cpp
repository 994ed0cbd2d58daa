/*
 * Reads the Bookmark elements under a parent and hands each one to a sink as a record, and decides
 * whether two bookmark scopes differ. ParseBookmarks takes the attributes itself and leaves the
 * resources to ParseResources, which visits the chosen groups in a fixed order while its helpers
 * append to one shared vector. Nothing is kept between calls, so the sink has to hold whatever
 * must outlast one. The resources come in document order within a group, which is why the
 * comparison sorts them first.
 */
#include "db/bookmarks/bookmark_parser.h"

#include <algorithm>
#include <bit>

#include "host/host_abi.h"
#include "records/source_key.h"

namespace quillon {
namespace {

using Resources = std::vector<BookmarkResource>;

constexpr std::uint32_t PosAtmModuleId = 0xE0000;
constexpr std::uint32_t FirstAudioInput = 32;

// IDs are read unsigned, but resources store them signed, so 0xFFFFFFFF becomes -1.
std::int32_t SignedId(const XmlChildrenWithId::Child& child) { return static_cast<std::int32_t>(child.Id); }

// The key names the device and the context; id2 is what the input numbers count from.
void ParseMediaInputs(const XMLElement& parent, const char* medium, const SourceKey& key, Resources& resources) {
  const XMLElement* inputs = parent.FirstChildElement(medium);
  if (inputs == nullptr) return;
  for (const auto input : XmlChildrenWithId(*inputs, "Input", "Number")) {
    // The bit_cast takes the integer's bytes as they lie in memory. InputSource wants the least
    // significant first, which holds only on a little-endian machine, so the build stops on
    // others.
    static_assert(std::endian::native == std::endian::little);
    resources.emplace_back(std::bit_cast<InputSource>(PackedSourceId({key.id0, key.id1, key.id2 + input.Id, key.id3})));
  }
}

void ParseDevicesGroup(const XMLElement& bookmark, Resources& resources) {
  for (const auto devices : XmlChildrenWithId(bookmark, "Devices", "ID")) {
    for (const auto device : XmlChildrenWithId(devices.Element, "Device", "Number")) {
      for (const auto context : XmlChildrenWithId(device.Element, "Context", "Number")) {
        ParseMediaInputs(context.Element, "Video", {devices.Id, device.Id, 0, context.Id}, resources);
      }
      // Inputs directly under the device belong to no context and leave the rest of the key at its
      // defaults. Audio numbers are shifted, so audio input 3 becomes 35 and cannot equal video
      // input 3.
      ParseMediaInputs(device.Element, "Video", {devices.Id, device.Id}, resources);
      ParseMediaInputs(device.Element, "Audio", {devices.Id, device.Id, FirstAudioInput}, resources);
    }
  }
}

void ParseEvents(const XMLElement& events, Resources& resources) {
  for (const auto event : XmlChildrenWithId(events, "Event", "ID"))
    resources.emplace_back(EventSource{SignedId(event)});

  for (const auto devices : XmlChildrenWithId(events, "AccessDevices", "ID")) {
    for (const auto device : XmlChildrenWithId(devices.Element, "Device", "Number")) {
      for (const auto input : XmlChildrenWithId(device.Element, "Input", "ID")) {
        resources.emplace_back(AccessInput{SignedId(devices), SignedId(device), SignedId(input)});
      }
    }
  }
  for (const auto analytics : XmlChildrenWithId(events, "Analytics", "ID")) {
    for (const auto device : XmlChildrenWithId(analytics.Element, "Device", "Number")) {
      for (const auto input : XmlChildrenWithId(device.Element, "Input", "Number")) {
        for (const auto rule : XmlChildrenWithId(input.Element, "Rule", "ID")) {
          resources.emplace_back(AnalyticsRule{SignedId(analytics), SignedId(device), SignedId(input), SignedId(rule)});
        }
      }
    }
  }
}

Resources ParseResources(const XMLElement& bookmark, unsigned groups) {
  Resources resources;
  if ((groups & BookmarkGroupDevices) != 0) ParseDevicesGroup(bookmark, resources);
  if ((groups & BookmarkGroupEvents) != 0) {
    for (const auto events : XmlChildrenWithId(bookmark, "Events", "ID")) {
      // An Events element under another module's ID is passed over, since its event numbers would
      // mean nothing here.
      if (events.Id == QuillonModuleId) ParseEvents(events.Element, resources);
    }
  }
  if ((groups & BookmarkGroupPosAtm) != 0) {
    for (const auto ports : XmlChildrenWithId(bookmark, "POSATM", "ID")) {
      if (ports.Id != PosAtmModuleId) continue;
      for (const auto port : XmlChildrenWithId(ports.Element, "Port", "ID"))
        resources.emplace_back(PosPort{SignedId(port)});
    }
  }
  return resources;
}

// Takes its argument by value, so the sort works on a copy and the compared scopes keep their
// order.
Resources Sorted(Resources resources) {
  std::sort(resources.begin(), resources.end());
  return resources;
}

}  // namespace

bool BookmarkChanged(const BookmarkScope& stored, const BookmarkScope& received) {
  // The copies are made and sorted only when both times agree. Resources A, B and B, A count as
  // equal; A, A and A do not.
  return stored.Start != received.Start || stored.End != received.End ||
         Sorted(stored.Resources) != Sorted(received.Resources);
}

void ParseBookmarks(const XMLElement& parent, std::string_view caseId, unsigned groups, hx::BookmarkResources& sink) {
  for (const XMLElement& bookmark : XmlChildren(parent, "Bookmark")) {
    const char* id = bookmark.Attribute("ID");
    if (id == nullptr) continue;
    // Tested before the name and times are required, so a deletion that carries only its ID still
    // reaches the sink.
    if (IntAttributeOr0(bookmark, "Delete") != 0) {
      sink.OnBookmark({.ID = id, .CaseID = caseId, .Deleted = true});
      continue;
    }
    const char* name = bookmark.Attribute("Name");
    const auto start = Int64Attribute(bookmark, "Start");
    const auto end = Int64Attribute(bookmark, "End");
    // The times are tested for presence, not value, so a Start of 0 is accepted.
    if (name == nullptr || !start || !end) continue;

    BookmarkRecord record{
        .ID = id, .CaseID = caseId, .Name = name, .Scope = {*start, *end, ParseResources(bookmark, groups)}};
    // Without the attribute the optional stays unset, so a sink can tell a missing description
    // from an empty one.
    if (const char* description = bookmark.Attribute("Description")) record.Description = description;
    sink.OnBookmark(record);
  }
}

}  // namespace quillon
