#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "xml/xml_helpers.h"

namespace quillon {

// A path on a target. Every route is a POST route.
struct WebhookRoute {
  std::string ID;
  std::string Path;
  std::int32_t TimeoutMs = 0;  // for connecting; 0 leaves it to the target
  std::map<std::string, std::string> Headers;

  // Applies the element's changes and sets the flag if there are any. False when the route is not to be kept.
  bool FromXml(const XMLElement& element, bool& changed);
  void ToXml(XMLElement& target) const;
};

// A server that receives webhooks.
struct WebhookTarget {
  std::string ID;
  std::string Host;        // scheme, name and port; a route's path is appended as it is
  bool TrustCert = false;  // Accept a certificate that no known authority has signed.
  std::int32_t DefaultTimeoutMs = 5000;
  std::string Digest;  // In upper case. Requests are signed when it names a known digest.
  std::string Secret;
  std::map<std::string, WebhookRoute> Routes;

  const WebhookRoute* FindRoute(const std::string& id) const;

  // Applies the element's changes and sets the flag if there are any. False when the target is not to be kept.
  bool FromXml(const XMLElement& element, bool& changed);
  void ToXml(XMLElement& webhooks) const;
};

// The webhook settings. Any thread; no other lock is taken while this one's is held.
class WebhookConfig {
 public:
  // Applies the parent's Webhooks child, if it has one. What the element does not mention stays as it is. True when
  // the configuration should be saved and announced.
  bool FromXml(const XMLElement& parent);

  // Writes the Webhooks child. TraceLog is left out, so that it ends with the next restart.
  void ToXml(XMLElement& parent) const;

  std::int32_t GetSendInterval() const;
  bool GetTraceLog() const;
  std::optional<WebhookTarget> GetTarget(const std::string& id) const;

 private:
  mutable std::mutex Mutex;
  std::int32_t SendIntervalSec = 5;
  std::map<std::string, WebhookTarget> Targets;
  bool TraceLog = false;
};

}  // namespace quillon
