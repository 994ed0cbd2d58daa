#pragma once

#include <string>
#include <string_view>

namespace quillon {

// The first non-empty Mac attribute at any depth below Systems; empty when the document has none or is malformed.
std::string ReadServerMac(std::string_view systemDocument);

}  // namespace quillon
