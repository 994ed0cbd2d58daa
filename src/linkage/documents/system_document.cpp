/*
 * Searches depth first below each Systems element for a Mac, trying an element's own attribute
 * before its children and stopping at the first that is not empty.
 */
#include "linkage/documents/system_document.h"

#include "xml/xml_helpers.h"

namespace quillon {
namespace {

std::string_view FirstMacBelow(const XMLElement& parent) {
  for (const XMLElement& child : XmlChildren(parent)) {
    std::string_view mac = TextAttribute(child, "Mac");
    if (mac.empty()) mac = FirstMacBelow(child);
    if (!mac.empty()) return mac;
  }
  return {};
}

}  // namespace

std::string ReadServerMac(std::string_view systemDocument) {
  XMLDocument document;
  const XMLElement* root = XmlParseRoot(document, systemDocument);
  if (root == nullptr) return {};
  for (const XMLElement& systems : XmlChildren(*root, "Systems")) {
    // Copied because the view refers to text of the local document.
    if (const std::string_view mac = FirstMacBelow(systems); !mac.empty()) return std::string(mac);
  }
  return {};
}

}  // namespace quillon
