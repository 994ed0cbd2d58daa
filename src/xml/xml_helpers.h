// Reading and building documents with tinyxml2. A created child is appended last and belongs to its parent's document.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include <tinyxml2.h>

namespace quillon {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;
using tinyxml2::XMLNode;

// The child elements of one name, or all of them, in document order. The name must outlive the range.
class XmlChildren {
 public:
  struct Iterator {
    const XMLElement* Element;
    const char* Name;

    const XMLElement& operator*() const { return *Element; }
    void operator++() { Element = Element->NextSiblingElement(Name); }
    bool operator==(std::nullptr_t) const { return Element == nullptr; }
  };

  explicit XmlChildren(const XMLNode& parent, const char* name = nullptr)
      : First{parent.FirstChildElement(name), name} {}

  Iterator begin() const { return First; }
  std::nullptr_t end() const { return nullptr; }

 private:
  Iterator First;
};

bool IsNamed(const XMLElement& element, std::string_view name);

// Attribute readers give nothing for an attribute that is absent or does not begin with a value of the type.
std::optional<std::int32_t> IntAttribute(const XMLElement& element, const char* name);
std::optional<double> DoubleAttribute(const XMLElement& element, const char* name);
std::optional<bool> BoolAttribute(const XMLElement& element, const char* name);

// For times and amounts, where cutting a large number to 32 bits would make it a small one. These two saturate.
std::optional<std::int64_t> Int64Attribute(const XMLElement& element, const char* name);
std::optional<std::int32_t> QuantityAttribute(const XMLElement& element, const char* name);

// For amounts that are kept unsigned but may be written with either sign: the 32 bits of a number that fits them, and
// the largest signed value for any other.
std::optional<std::uint32_t> UnsignedQuantityAttribute(const XMLElement& element, const char* name);

// The 32 bits of an integer attribute: the host writes IDs and times with either sign.
std::optional<std::uint32_t> IdAttribute(const XMLElement& element, const char* name);

bool HasIntAttribute(const XMLElement& element, const char* name);
std::int32_t IntAttributeOr0(const XMLElement& element, const char* name);

// Empty when the attribute is absent. Valid as long as the attribute is.
std::string_view TextAttribute(const XMLElement& element, const char* name);

// The child elements of one name that have an integer attribute, each with its value. The texts must outlive the range.
class XmlChildrenWithId {
 public:
  struct Child {
    const XMLElement& Element;
    std::uint32_t Id;
  };

  class Iterator {
   public:
    Iterator(XmlChildren::Iterator position, const char* attribute) : Position(position), Attribute(attribute) {
      SkipToId();
    }

    Child operator*() const { return {*Position, Id}; }
    void operator++() {
      ++Position;
      SkipToId();
    }
    bool operator==(std::nullptr_t) const { return Position == nullptr; }

   private:
    void SkipToId();

    XmlChildren::Iterator Position;
    const char* Attribute;
    std::uint32_t Id = 0;
  };

  XmlChildrenWithId(const XMLNode& parent, const char* name, const char* attribute)
      : First(XmlChildren(parent, name).begin(), attribute) {}

  Iterator begin() const { return First; }
  std::nullptr_t end() const { return nullptr; }

 private:
  Iterator First;
};

// Parses a document of the host and returns its hxRoot; null when it is malformed or has none.
XMLElement* XmlParseRoot(XMLDocument& document, std::string_view text);

// Gives an empty document the declaration and the hxRoot that every outgoing document begins with.
XMLElement& XmlNewRoot(XMLDocument& document);

XMLElement& XmlAppendChild(XMLNode& parent, const char* name);

// The first child of that name, or a new one.
XMLElement& XmlGetOrCreateChild(XMLNode& parent, const char* name);

// The first child of that name whose attribute has the value, or a new one with that attribute. Numbers are compared
// by their low 32 bits, and written as they are given.
XMLElement& XmlFindOrCreateChildByAttr(XMLElement& parent, const char* name, const char* attribute, std::int64_t value);
XMLElement& XmlFindOrCreateChildByAttr(XMLElement& parent, const char* name, const char* attribute, const char* value);

// A copy with all descendants that belongs to the document and has no parent yet.
XMLElement* XmlDeepCloneElement(const XMLElement& element, XMLDocument& document);

// Appends deep copies of the child elements. Text directly inside the source stays behind.
void XmlCopyChildren(const XMLElement& source, XMLElement& destination);

// Deletes the child elements whose name does not begin with the prefix, in any letter case.
void XmlKeepChildrenWithPrefix(XMLElement& parent, std::string_view prefix);

// Appends, in document order, every element that a path such as "Video/Input" reaches from the root.
void XmlSelectElements(const XMLNode& root, std::string_view path, std::vector<const XMLElement*>& output);

}  // namespace quillon
