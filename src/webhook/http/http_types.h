#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace hx::http {

enum class HttpMethod { Get, Post, Put, Del, Head };

// Names are compared exactly. A name's values stand in order.
using HeaderMap = std::map<std::string, std::vector<std::string>>;

struct Request {
  HttpMethod Method = HttpMethod::Get;
  std::string Url;
  HeaderMap Headers;
  std::shared_ptr<const std::string> Body;  // Text without zero bytes; may be null.
  bool VerifyPeer = true;
  bool FollowRedirects = true;  // From HTTPS they lead to HTTPS only.
  std::chrono::milliseconds ConnectTimeout{5000};
  std::chrono::milliseconds ResponseTimeout{30'000};  // from the request's last byte to the end, redirects included
  bool KeepResponse = true;                           // Without it the response's headers and body are only counted.
};

// The two redirects after which a POST goes on as a GET.
inline constexpr int HttpFound = 302;
inline constexpr int HttpSeeOther = 303;

struct Response {
  int Status = 0;         // of the last response received; 0 when none arrived
  int BodyDroppedBy = 0;  // whichever of those two came first; 0 when neither did
  HeaderMap Headers;      // of every response on the way, redirects included
  std::string Body;
  double ConnectTime = 0;  // seconds from the start of the transfer
  double StartTransferTime = 0;
  double TotalTime = 0;
};

// The numbers appear in the host's log.
enum class Error {
  None = 0,
  Internal = 1,
  UnsupportedProtocol = 2,
  MalformedUrl = 3,
  ProxyNotResolved = 4,
  HostNotResolved = 5,
  ConnectFailed = 6,
  Protocol = 7,
  PartialFile = 8,
  WriteFailed = 9,
  ReadFailed = 10,
  OutOfMemory = 11,
  TimedOut = 12,
  Range = 13,
  TlsHandshake = 14,
  TooManyRedirects = 15,
  Send = 16,
  Receive = 17,
  TlsCipher = 18,
  CertificateNotVerified = 19,
  BadContentEncoding = 20,
};

}  // namespace hx::http
