// An XML file that survives a crash, a power cut or a full disk: at every moment the file or its ".bak" companion
// holds a complete document. The caller keeps two operations on one file from overlapping.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <tinyxml2.h>

namespace quillon {

// Loads the file, or else its backup, which then becomes the file again, and returns its hxRoot. When neither is a
// document with that root, nothing on disk changes and the result is null.
const tinyxml2::XMLElement* LoadFileWithBackup(tinyxml2::XMLDocument& document, const std::string& name);

// Replaces the file, leaving it readable by its owner only. On failure the old file stands and the result says why.
[[nodiscard]] std::optional<std::string> SaveFileSafe(const tinyxml2::XMLDocument& document, const std::string& name);

// For moving files aside without replacing any: a point and the lowest number, from the given one on, that makes a free
// name of each of these.
std::string UnusedSuffix(const std::vector<std::string>& names, std::int64_t number);

}  // namespace quillon
