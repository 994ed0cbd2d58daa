#pragma once

#include <string>

#include "webhook/http/http_types.h"
#include "webhook/webhook_config.h"

namespace quillon {

// The request that delivers the body. It is signed when the target names a digest that Mbed TLS knows. A route header
// with a line break is logged and left out.
hx::http::Request BuildRequest(const WebhookTarget& target, const WebhookRoute& route, std::string body);

// The URL of that request, with any password in the target's Host masked.
std::string UrlForLog(const WebhookTarget& target, const WebhookRoute& route);

}  // namespace quillon
