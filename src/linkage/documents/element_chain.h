// The host names every source and target by a chain of nested elements. A chain is written here as a list of levels,
// outermost first.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <variant>
#include <vector>

#include "records/source_key.h"
#include "xml/xml_helpers.h"

namespace quillon {

// An attribute or a level without a name is left out.
struct ChainAttribute {
  const char* Name = nullptr;
  std::variant<std::int64_t, const char*> Value;
};

struct ChainLevel {
  const char* Name = nullptr;
  std::vector<ChainAttribute> Attributes;
};

// Builds the chain and returns its outermost element, which has no parent yet.
XMLElement* Chain(XMLDocument& document, std::initializer_list<ChainLevel> levels);

// Follows the chain down from the parent as far as it exists, creates the rest and returns the innermost element.
// A level has at most one attribute here, the one that identifies it.
XMLElement& SharedChain(XMLElement& parent, std::initializer_list<ChainLevel> levels);

XMLElement& AppendLevel(XMLElement& parent, const ChainLevel& level);

// Ids are written unsigned unless they pass through here.
inline std::int64_t Signed(std::uint32_t id) { return static_cast<std::int32_t>(id); }

inline ChainAttribute OnlyIf(bool condition, ChainAttribute attribute) {
  return condition ? attribute : ChainAttribute{};
}

inline ChainLevel WithId(const char* name, std::int64_t id) { return {name, {{"ID", id}}}; }
inline ChainLevel WithNumber(const char* name, std::int64_t number) { return {name, {{"Number", number}}}; }
inline ChainLevel Devices(std::int64_t id) { return WithId("Devices", id); }
inline ChainLevel Device(std::int64_t number) { return WithNumber("Device", number); }
inline ChainLevel ContextUnless0(std::int64_t number) {
  return number != 0 ? WithNumber("Context", number) : ChainLevel{};
}

// A PTZ or analysis target names two modules, and id0 holds the high half of each one's ID.
inline std::uint32_t JoinModules(std::uint32_t devices, std::uint32_t service) {
  return (devices & 0xFFFF0000) | (service >> 16);
}
inline std::uint32_t DevicesModule(const SourceKey& target) { return target.id0 & 0xFFFF0000; }
inline std::uint32_t ServiceModule(const SourceKey& target) { return target.id0 << 16; }

// A PTZ target keeps its command in id3.
inline std::uint32_t PtzKey(std::uint32_t opcode, std::uint32_t parm) {
  return (opcode & 0xFF) << 24 | (parm & 0xFF) << 16;
}
inline std::uint32_t PtzOpcode(const SourceKey& target) { return target.id3 >> 24; }
inline std::uint32_t PtzParm(const SourceKey& target) { return (target.id3 >> 16) & 0xFF; }

}  // namespace quillon
