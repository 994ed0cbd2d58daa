#include "webhook/webhook_request.h"

#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include <boost/algorithm/hex.hpp>
#include <mbedtls/md.h>

#include "host/host_link.h"

namespace quillon {
namespace {

constexpr const char* LineBreaks = "\r\n";

const unsigned char* BytesOf(const std::string& text) { return reinterpret_cast<const unsigned char*>(text.data()); }

std::optional<std::string> Signature(const WebhookTarget& target, const std::string& body) {
  const mbedtls_md_info_t* digest = mbedtls_md_info_from_string(target.Digest.c_str());
  if (digest == nullptr) return std::nullopt;

  std::vector<unsigned char> hmac(mbedtls_md_get_size(digest));
  const std::string& key = target.Secret;
  if (mbedtls_md_hmac(digest, BytesOf(key), key.size(), BytesOf(body), body.size(), hmac.data()) != 0) {
    return std::nullopt;
  }
  std::string signature = target.Digest + '=';
  boost::algorithm::hex_lower(hmac, std::back_inserter(signature));
  return signature;
}

}  // namespace

hx::http::Request BuildRequest(const WebhookTarget& target, const WebhookRoute& route, std::string body) {
  hx::http::HeaderMap headers{{"Content-Type", {"application/json; charset=utf-8"}}};
  for (const auto& [name, value] : route.Headers) {
    if ((name + value).find_first_of(LineBreaks) == std::string::npos) {
      headers[name] = {value};
    } else {
      // The value may be a credential, and so may whatever follows a break in the name.
      HostLog(LogWarning, "Leaving out header %s of webhook route %s: it contains a line break",
              name.substr(0, name.find_first_of(LineBreaks)).c_str(), route.ID.c_str());
    }
  }
  if (auto signature = Signature(target, body)) headers["X-NVR-Signature"].push_back(std::move(*signature));

  return {.Method = hx::http::HttpMethod::Post,
          .Url = target.Host + route.Path,
          .Headers = std::move(headers),
          .Body = std::make_shared<const std::string>(std::move(body)),
          .VerifyPeer = !target.TrustCert,
          .ConnectTimeout = std::chrono::milliseconds(route.TimeoutMs != 0 ? route.TimeoutMs : target.DefaultTimeoutMs),
          .KeepResponse = false};
}

std::string UrlForLog(const WebhookTarget& target, const WebhookRoute& route) {
  std::string host = target.Host;
  std::size_t colon = host.find(':');
  if (colon == host.find("://")) colon = host.find(':', colon + 1);
  // Up to the last @, since a password that was not escaped may hold anything.
  const std::size_t at = host.rfind('@');
  if (at != std::string::npos && colon < at) host.replace(colon + 1, at - colon - 1, "***");
  return host + route.Path;
}

}  // namespace quillon
