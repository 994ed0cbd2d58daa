/*
 * Holds the steps that the source readers share: adding a record, giving it metadata and finding
 * numbered elements across contexts. One SourceWalk is passed along, and its records stay in the
 * order they were added, which decides the record that metadata goes to.
 */
#include "linkage/documents/source_walk.h"

#include <algorithm>
#include <utility>

namespace quillon {

AlarmSourceRecord& SourceWalk::Add(EventSourceType type, SourceKey key, bool on, const XMLElement& reporter) {
  AlarmSourceRecord& record = Records.emplace_back();
  record.Source = std::move(key);
  record.SourceType = type;
  record.State = Live && on;
  record.Time = Live ? IdAttribute(reporter, "Time").value_or(0) : 0;
  record.Milliseconds = IdAttribute(reporter, "Milliseconds").value_or(0);
  record.Message = TextAttribute(reporter, "Message");
  return record;
}

void ParseEventMetadata(const SourceKey& key, EventSourceType type, const XMLElement& reporter, SourceWalk& walk) {
  // Only the key is compared, so a record of another type can receive the metadata.
  const auto found = std::ranges::find(walk.Records, key, &AlarmSourceRecord::Source);
  // Settled before Add, which may reallocate the records and invalidate the iterator.
  const bool isNew = found == walk.Records.end();
  AlarmSourceRecord& target = isNew ? walk.Add(type, key, false, reporter) : *found;
  if (isNew) target.Message.clear();

  MetadataEventRecord& metadata = target.Metadata;
  const std::size_t itemsBefore = metadata.Items.size();
  for (const XMLElement& element : XmlChildren(reporter, "EventMetadata")) {
    const char* name = element.Attribute("Key");
    const char* value = element.Attribute("Value");
    if (name == nullptr || value == nullptr) continue;

    const auto comparison = IdAttribute(element, "Operator");
    const auto valueType = IdAttribute(element, "Type");
    // Operator and Type count only as a pair. An item with just one of them gets 0 for both.
    const bool isFilter = comparison && valueType;
    metadata.Items.push_back({isFilter ? *comparison : 0, isFilter ? *valueType : 0, name, value});
  }
  // Without a new item, the metadata keeps its earlier source and time. A record added above
  // stays.
  if (metadata.Items.size() == itemsBefore) return;

  metadata.Source = key;
  metadata.Time = IdAttribute(reporter, "Time").value_or(0);
  metadata.Milliseconds = IdAttribute(reporter, "Milliseconds").value_or(0);
}

std::vector<ElementInContext> SelectInContexts(const XMLElement& device, std::string_view path) {
  std::vector<ElementInContext> found;
  const auto select = [&](const XMLElement& parent, std::uint32_t context) {
    std::vector<const XMLElement*> elements;
    XmlSelectElements(parent, path, elements);
    for (const XMLElement* element : elements) {
      if (const auto number = IdAttribute(*element, "Number")) found.push_back({*element, *number, context});
    }
  };
  select(device, 0);
  for (const auto [context, number] : XmlChildrenWithId(device, "Context", "Number")) select(context, number);
  return found;
}

}  // namespace quillon
