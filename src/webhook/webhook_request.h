#pragma once

#include <string>

#include "webhook/http/http_types.h"
#include "webhook/webhook_config.h"

namespace quillon {

// The request that delivers the body. It is signed when the target names a digest that Mbed TLS knows. A route header
// with a line break is logged and left out.
hx::http::Request BuildRequest(const WebhookTarget& target, const WebhookRoute& route, std::string body);

}  // namespace quillon
