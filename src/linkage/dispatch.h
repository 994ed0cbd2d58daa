#pragma once

#include <cstdint>
#include <vector>

#include "linkage/linkage_state.h"
#include "records/dispatch_output.h"

namespace quillon {

// Applies the records of one alarm document, which arrived at the tick, and tells the host what has changed.
void DispatchEvents(const std::vector<AlarmSourceRecord>& records, std::uint32_t tick, LinkageState& state,
                    DispatchOutput& output);

}  // namespace quillon
