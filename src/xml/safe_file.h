// An XML file that survives a crash, a power cut or a full disk: at every moment the file or its ".bak" companion
// holds a complete document. The caller keeps two operations on one file from overlapping.
#pragma once

#include <optional>
#include <string>

#include <tinyxml2.h>

namespace quillon {

// Loads the file, or else its backup, which then becomes the file again. When both fail, nothing on disk changes and
// the result is the backup's error.
tinyxml2::XMLError LoadFileWithBackup(tinyxml2::XMLDocument& document, const std::string& name);

// Replaces the file, leaving it readable by its owner only. On failure the old file stands and the result says why.
[[nodiscard]] std::optional<std::string> SaveFileSafe(const tinyxml2::XMLDocument& document, const std::string& name);

}  // namespace quillon
