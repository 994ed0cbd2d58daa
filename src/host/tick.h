#pragma once

#include <cstdint>

namespace quillon {

// Milliseconds of the monotonic clock. It wraps every 49.7 days, so only unsigned differences mean anything.
std::uint32_t GetTickMs();

}  // namespace quillon
