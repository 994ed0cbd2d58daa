#pragma once

#include "xml/xml_helpers.h"

namespace quillon {

// The parts of the configuration that are kept as they came: the host's profiles and its bookmark cases.
class StoredElements {
 public:
  // Takes both from the root of the configuration file.
  void Load(const XMLElement& root);

  // A Profile with content replaces those of its name, and an empty one deletes them. True when anything changed.
  bool ApplyProfileDelta(const XMLElement& events);

  void ReplaceCases(const XMLElement& cases);

  void CopyProfilesTo(XMLElement& events) const;

  // Null when there are none. Valid until they are replaced.
  const XMLElement* Cases() const { return CasesHolder; }

 private:
  bool DeleteProfiles(std::string_view name);

  XMLDocument ConfigDocument;
  XMLElement& ProfileHolder = XmlAppendChild(ConfigDocument, "Events");
  XMLElement* CasesHolder = nullptr;
};

}  // namespace quillon
