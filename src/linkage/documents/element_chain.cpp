/*
 * Turns lists of levels into nested XML elements. Chain and AppendLevel make new elements through
 * NewLevel, while SharedChain reuses what already stands below the parent and adds only what is
 * missing. Both walks skip a level without a name, so a caller can drop one by a condition inside
 * the list.
 */
#include "linkage/documents/element_chain.h"

namespace quillon {
namespace {

XMLElement* NewLevel(XMLDocument& document, const ChainLevel& level) {
  XMLElement* element = document.NewElement(level.Name);
  for (const ChainAttribute& attribute : level.Attributes) {
    if (attribute.Name == nullptr) continue;
    std::visit([&](auto value) { element->SetAttribute(attribute.Name, value); }, attribute.Value);
  }
  return element;
}

XMLElement& FindOrCreateLevel(XMLElement& parent, const ChainLevel& level) {
  if (level.Attributes.empty()) return XmlGetOrCreateChild(parent, level.Name);
  const ChainAttribute& id = level.Attributes.front();
  // Only the first attribute is compared, and it must hold an integer: std::get throws
  // std::bad_variant_access when it holds text.
  return XmlFindOrCreateChildByAttr(parent, level.Name, id.Name, std::get<std::int64_t>(id.Value));
}

}  // namespace

XMLElement* Chain(XMLDocument& document, std::initializer_list<ChainLevel> levels) {
  XMLElement* outermost = nullptr;
  XMLElement* innermost = nullptr;
  for (const ChainLevel& level : levels) {
    if (level.Name == nullptr) continue;
    if (innermost == nullptr) {
      innermost = outermost = NewLevel(document, level);
    } else {
      innermost = &AppendLevel(*innermost, level);
    }
  }
  return outermost;
}

XMLElement& SharedChain(XMLElement& parent, std::initializer_list<ChainLevel> levels) {
  XMLElement* innermost = &parent;
  for (const ChainLevel& level : levels) {
    if (level.Name != nullptr) innermost = &FindOrCreateLevel(*innermost, level);
  }
  return *innermost;
}

XMLElement& AppendLevel(XMLElement& parent, const ChainLevel& level) {
  XMLElement* element = NewLevel(*parent.GetDocument(), level);
  parent.InsertEndChild(element);
  return *element;
}

}  // namespace quillon
