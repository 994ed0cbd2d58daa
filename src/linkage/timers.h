// The state changes that no document causes: waits that end, and groups that are in alarm from the start.
#pragma once

#include <chrono>
#include <optional>

#include "linkage/linkage_state.h"
#include "records/dispatch_output.h"

namespace quillon {

// How long until a wait needs attention: zero when one can fire now, nothing when none is running. A wait that is over
// but held back by its schedule or its source does not count; it is tried again whenever something else wakes the pump.
std::optional<std::chrono::milliseconds> TimeUntilNextThreshold(LinkageState& state);

// Ends the waits that are over and whose event may turn on now. The event is dated by the alarm that began its wait.
void FireExpiredThresholds(LinkageState& state, DispatchOutput& output);

// Evaluates every group and turns on the events of those in alarm, or begins their waits. It queues no webhook.
void EvaluateGroups(LinkageState& state, DispatchOutput& output);

}  // namespace quillon
