// The body of a webhook request. Receivers check a signature over it, so every byte is fixed: the order of members,
// no white space, and the form of numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "records/dispatch_output.h"

namespace quillon {

// ISO 8601 in UTC, with six digits of fraction unless the second is whole.
std::string FormatWebhookTimestamp(std::int32_t seconds, std::uint32_t milliseconds);

// One event's object, or nothing for a source type that receivers do not know.
std::optional<std::string> BuildWebhookEventJson(const WebhookEvent& event);

// An event without an object is logged and left out.
std::string BuildWebhookBody(const std::string& serverMac, const std::vector<WebhookEvent>& events);

}  // namespace quillon
