/*
 * Reads SourceGroup elements into group definitions and IDs to delete, and writes groups back. A
 * member is an Entry around one source chain, in the same form that events use for their source.
 */
#include "linkage/documents/group_xml.h"

#include "linkage/documents/alarm_sources.h"
#include "linkage/documents/chain_builders.h"
#include "linkage/documents/element_chain.h"

namespace quillon {

ParsedGroups ReadSourceGroups(const XMLElement& events) {
  ParsedGroups parsed;
  for (const auto [element, id] : XmlChildrenWithId(events, "SourceGroup", "ID")) {
    // The presence of Delete decides, whatever its value. It is tested before Name because a
    // deletion needs no name.
    if (element.Attribute("Delete") != nullptr) {
      parsed.IdsToDelete.push_back(id);
      continue;
    }
    const char* name = element.Attribute("Name");
    if (name == nullptr) continue;

    SourceGroup& group = parsed.Groups.emplace_back();
    group.ID = id;
    group.Name = name;
    group.Any = IntAttributeOr0(element, "Any") != 0;
    for (const XMLElement& entry : XmlChildren(element, "Entry")) {
      const std::vector<AlarmSourceRecord> sources = ParseAlarmSources(entry, /*live=*/false);
      // Only the first source counts, and an Entry without a recognized one adds no member.
      if (!sources.empty()) group.AddEntry(sources.front().Origin(), sources.front().Inverse);
    }
  }
  return parsed;
}

void WriteSourceGroup(const SourceGroup& group, XMLElement& parent) {
  XMLElement& element = AppendLevel(
      parent, {"SourceGroup", {{"ID", group.ID}, {"Name", group.Name.c_str()}, {"Any", group.Any ? 1 : 0}}});
  for (const auto& [source, member] : group.Entries()) {
    XMLElement& entry = XmlAppendChild(element, "Entry");
    XMLElement* chain = SourceXml(source.Key, source.Type, *parent.GetDocument());
    // The Entry is already in place, so a type without a chain leaves it empty.
    if (chain == nullptr) continue;
    if (member.Inverse) chain->SetAttribute("Inverse", 1);
    entry.InsertEndChild(chain);
  }
}

}  // namespace quillon
