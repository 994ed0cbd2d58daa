#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quillon {

// Answers one search request on a read-only connection of its own, and shares nothing with other threads. True when the
// database was searched and the requester has the last reply.
bool RunSearch(const std::string& databasePath, std::uint64_t requester, std::string_view requestText);

}  // namespace quillon
