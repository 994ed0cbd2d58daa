#include "xml/xml_helpers.h"

#include <strings.h>

#include <algorithm>
#include <limits>
#include <utility>

namespace quillon {
namespace {

template <typename Value>
std::optional<Value> Query(const XMLElement& element, const char* name) {
  Value value{};
  if (element.QueryAttribute(name, &value) != tinyxml2::XML_SUCCESS) return std::nullopt;
  return value;
}

template <typename Value, typename Matches>
XMLElement& FindOrCreate(XMLElement& parent, const char* name, const char* attribute, Value value, Matches matches) {
  for (XMLElement* child = parent.FirstChildElement(name); child != nullptr; child = child->NextSiblingElement(name)) {
    if (matches(*child)) return *child;
  }
  XMLElement& child = XmlAppendChild(parent, name);
  child.SetAttribute(attribute, value);
  return child;
}

}  // namespace

bool IsNamed(const XMLElement& element, std::string_view name) { return element.Name() == name; }

std::optional<std::int32_t> IntAttribute(const XMLElement& element, const char* name) {
  return Query<std::int32_t>(element, name);
}

std::optional<double> DoubleAttribute(const XMLElement& element, const char* name) {
  return Query<double>(element, name);
}

std::optional<bool> BoolAttribute(const XMLElement& element, const char* name) { return Query<bool>(element, name); }

std::optional<std::int64_t> Int64Attribute(const XMLElement& element, const char* name) {
  return Query<std::int64_t>(element, name);
}

std::optional<std::int32_t> QuantityAttribute(const XMLElement& element, const char* name) {
  using Limits = std::numeric_limits<std::int32_t>;
  const std::optional<std::int64_t> value = Int64Attribute(element, name);
  if (!value) return std::nullopt;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(*value, Limits::min(), Limits::max()));
}

std::optional<std::uint32_t> UnsignedQuantityAttribute(const XMLElement& element, const char* name) {
  const std::optional<std::int64_t> value = Int64Attribute(element, name);
  if (!value) return std::nullopt;
  const bool fits = std::in_range<std::int32_t>(*value) || std::in_range<std::uint32_t>(*value);
  return static_cast<std::uint32_t>(fits ? *value : std::numeric_limits<std::int32_t>::max());
}

std::optional<std::uint32_t> IdAttribute(const XMLElement& element, const char* name) {
  return IntAttribute(element, name);
}

bool HasIntAttribute(const XMLElement& element, const char* name) { return IntAttribute(element, name).has_value(); }

std::int32_t IntAttributeOr0(const XMLElement& element, const char* name) {
  return IntAttribute(element, name).value_or(0);
}

std::string_view TextAttribute(const XMLElement& element, const char* name) {
  const char* text = element.Attribute(name);
  return text != nullptr ? text : "";
}

void XmlChildrenWithId::Iterator::SkipToId() {
  for (; Position != nullptr; ++Position) {
    if (const auto id = IdAttribute(*Position, Attribute)) {
      Id = *id;
      return;
    }
  }
}

XMLElement* XmlParseRoot(XMLDocument& document, std::string_view text) {
  if (document.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) return nullptr;
  return document.FirstChildElement("hxRoot");
}

XMLElement& XmlNewRoot(XMLDocument& document) {
  document.InsertEndChild(document.NewDeclaration());
  return XmlAppendChild(document, "hxRoot");
}

XMLElement& XmlAppendChild(XMLNode& parent, const char* name) {
  XMLElement* child = parent.GetDocument()->NewElement(name);
  parent.InsertEndChild(child);
  return *child;
}

XMLElement& XmlGetOrCreateChild(XMLNode& parent, const char* name) {
  XMLElement* child = parent.FirstChildElement(name);
  return child != nullptr ? *child : XmlAppendChild(parent, name);
}

XMLElement& XmlFindOrCreateChildByAttr(XMLElement& parent, const char* name, const char* attribute,
                                       std::int64_t value) {
  return FindOrCreate(parent, name, attribute, value, [&](const XMLElement& child) {
    return IntAttribute(child, attribute) == static_cast<std::int32_t>(value);
  });
}

XMLElement& XmlFindOrCreateChildByAttr(XMLElement& parent, const char* name, const char* attribute, const char* value) {
  return FindOrCreate(parent, name, attribute, value,
                      [&](const XMLElement& child) { return child.Attribute(attribute, value) != nullptr; });
}

XMLElement* XmlDeepCloneElement(const XMLElement& element, XMLDocument& document) {
  return element.DeepClone(&document)->ToElement();
}

void XmlCopyChildren(const XMLElement& source, XMLElement& destination) {
  for (const XMLElement& child : XmlChildren(source)) {
    destination.InsertEndChild(XmlDeepCloneElement(child, *destination.GetDocument()));
  }
}

void XmlKeepChildrenWithPrefix(XMLElement& parent, std::string_view prefix) {
  for (XMLElement* child = parent.FirstChildElement(); child != nullptr;) {
    XMLElement* next = child->NextSiblingElement();
    if (strncasecmp(child->Name(), prefix.data(), prefix.size()) != 0) parent.DeleteChild(child);
    child = next;
  }
}

void XmlSelectElements(const XMLNode& root, std::string_view path, std::vector<const XMLElement*>& output) {
  const std::size_t slash = path.find('/');
  const std::string_view segment = path.substr(0, slash);
  const std::string_view rest = slash == std::string_view::npos ? "" : path.substr(slash + 1);
  for (const XMLElement& child : XmlChildren(root)) {
    if (!IsNamed(child, segment)) continue;
    if (rest.empty()) {
      output.push_back(&child);
    } else {
      XmlSelectElements(child, rest, output);
    }
  }
}

}  // namespace quillon
