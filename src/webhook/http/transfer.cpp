#include "webhook/http/transfer.h"

#include <algorithm>
#include <array>
#include <utility>

namespace hx::http {
namespace {

// The other end is not trusted to stop by itself.
constexpr long MaxRedirects = 30;
constexpr std::size_t MaxResponseBytes = std::size_t{16} << 20;
constexpr long SlowestBytesPerSecond = 10;
constexpr long SlowForSeconds = 3;
constexpr const char* AllowedProtocols = "http,https";

constexpr long KeepAuthoritiesForSeconds = 60;

Error ToError(CURLcode result) {
  constexpr auto Known = std::to_array<std::pair<CURLcode, Error>>({
      {CURLE_OK, Error::None},
      {CURLE_UNSUPPORTED_PROTOCOL, Error::UnsupportedProtocol},
      {CURLE_URL_MALFORMAT, Error::MalformedUrl},
      {CURLE_COULDNT_RESOLVE_PROXY, Error::ProxyNotResolved},
      {CURLE_COULDNT_RESOLVE_HOST, Error::HostNotResolved},
      {CURLE_COULDNT_CONNECT, Error::ConnectFailed},
      {CURLE_HTTP2, Error::Protocol},
      {CURLE_PARTIAL_FILE, Error::PartialFile},
      {CURLE_WRITE_ERROR, Error::WriteFailed},
      {CURLE_READ_ERROR, Error::ReadFailed},
      {CURLE_OUT_OF_MEMORY, Error::OutOfMemory},
      {CURLE_OPERATION_TIMEDOUT, Error::TimedOut},
      {CURLE_RANGE_ERROR, Error::Range},
      {CURLE_SSL_CONNECT_ERROR, Error::TlsHandshake},
      {CURLE_TOO_MANY_REDIRECTS, Error::TooManyRedirects},
      {CURLE_SEND_ERROR, Error::Send},
      {CURLE_RECV_ERROR, Error::Receive},
      {CURLE_SSL_CIPHER, Error::TlsCipher},
      {CURLE_PEER_FAILED_VERIFICATION, Error::CertificateNotVerified},
      {CURLE_BAD_CONTENT_ENCODING, Error::BadContentEncoding},
  });
  for (const auto& [code, error] : Known) {
    if (code == result) return error;
  }
  return Error::Internal;
}

std::string_view Trimmed(std::string_view text) {
  constexpr std::string_view Blanks = " \t\r\n\v\f";
  text.remove_prefix(std::min(text.find_first_not_of(Blanks), text.size()));
  return text.substr(0, text.find_last_not_of(Blanks) + 1);
}

// Left to itself, libcurl would take a missing body from the process's standard input.
std::size_t ReadNothing(char*, std::size_t, std::size_t, void*) noexcept { return 0; }

bool IsHttps(const std::string& url) {
  constexpr std::string_view Scheme = "https:/";  // libcurl takes any letter case, and one slash for two.
  return curl_strnequal(url.c_str(), Scheme.data(), Scheme.size()) != 0;
}

}  // namespace

Transfer::Transfer(Request request, Completion completion)
    : Sent(std::move(request)), OnFinished(std::move(completion)) {}

bool Transfer::Configure() {
  if (Easy == nullptr) return false;
  ShareAuthorities();
  const bool hasBody = Sent.Body != nullptr && !Sent.Body->empty();
  // clang-format off
  return Set(CURLOPT_URL, Sent.Url.c_str()) &&
         Set(CURLOPT_PROTOCOLS_STR, AllowedProtocols) &&
         Set(CURLOPT_REDIR_PROTOCOLS_STR, IsHttps(Sent.Url) ? "https" : AllowedProtocols) &&
         Set(CURLOPT_HTTP_VERSION, long{CURL_HTTP_VERSION_1_1}) &&  // HTTP/2 in libcurl 7.88 loses requests.
         Set(CURLOPT_WRITEFUNCTION, &Receive<&Transfer::OnBodyData>) && Set(CURLOPT_WRITEDATA, this) &&
         Set(CURLOPT_HEADERFUNCTION, &Receive<&Transfer::OnHeaderLine>) && Set(CURLOPT_HEADERDATA, this) &&
         Set(CURLOPT_READFUNCTION, &ReadNothing) &&
         Set(CURLOPT_XFERINFOFUNCTION, &OnProgress) && Set(CURLOPT_XFERINFODATA, this) && Set(CURLOPT_NOPROGRESS, 0L) &&
         SetMethod() &&
         (!hasBody || Set(CURLOPT_POSTFIELDS, Sent.Body->c_str())) &&
         SetHeaders() &&
         Set(CURLOPT_SSL_VERIFYPEER, Sent.VerifyPeer ? 1L : 0L) &&
         Set(CURLOPT_FOLLOWLOCATION, Sent.FollowRedirects ? 1L : 0L) &&
         Set(CURLOPT_POSTREDIR, long{CURL_REDIR_POST_301}) &&
         Set(CURLOPT_MAXREDIRS, MaxRedirects) &&
         Set(CURLOPT_LOW_SPEED_TIME, SlowForSeconds) &&
         Set(CURLOPT_LOW_SPEED_LIMIT, SlowestBytesPerSecond) &&
         Set(CURLOPT_CONNECTTIMEOUT_MS, Sent.ConnectTimeout.count()) &&
         Set(CURLOPT_QUICK_EXIT, 1L) &&  // A name lookup that outlasts its transfer is left to end by itself.
         Set(CURLOPT_NOSIGNAL, 1L);
  // clang-format on
}

void Transfer::Finish(CURLcode result) {
  if (Easy != nullptr) {
    Received.Status = LastStatus();
    curl_easy_getinfo(Easy.get(), CURLINFO_CONNECT_TIME, &Received.ConnectTime);
    curl_easy_getinfo(Easy.get(), CURLINFO_STARTTRANSFER_TIME, &Received.StartTransferTime);
    curl_easy_getinfo(Easy.get(), CURLINFO_TOTAL_TIME, &Received.TotalTime);
  }
  if (OnFinished) OnFinished(Sent, Received, ToError(AbortedFor != CURLE_OK ? AbortedFor : result));
}

bool Transfer::SetMethod() {
  switch (Sent.Method) {
    case HttpMethod::Get:
      return Set(CURLOPT_HTTPGET, 1L);
    case HttpMethod::Post:
      return Set(CURLOPT_POST, 1L);
    case HttpMethod::Put:
      return Set(CURLOPT_UPLOAD, 1L);
    case HttpMethod::Del:
      return Set(CURLOPT_CUSTOMREQUEST, "DELETE");
    case HttpMethod::Head:
      return Set(CURLOPT_NOBODY, 1L);
  }
  return true;
}

bool Transfer::SetHeaders() {
  for (const auto& [name, values] : Sent.Headers) {
    std::string line = name + ": ";
    const char* separator = "";
    for (const std::string& value : values) line.append(std::exchange(separator, ",")).append(value);

    curl_slist* first = curl_slist_append(HeaderLines.get(), line.c_str());
    if (first == nullptr) return false;
    if (HeaderLines == nullptr) HeaderLines.reset(first);
  }
  return Set(CURLOPT_HTTPHEADER, HeaderLines.get());
}

// libcurl parses the bundle of authorities anew for each connection unless it is their only source. A libcurl that has
// no bundle or no cache keeps its folder, and is only slower.
void Transfer::ShareAuthorities() {
  const char* bundle = nullptr;
  curl_easy_getinfo(Easy.get(), CURLINFO_CAINFO, &bundle);
  if (bundle != nullptr && Set(CURLOPT_CA_CACHE_TIMEOUT, KeepAuthoritiesForSeconds)) Set(CURLOPT_CAPATH, nullptr);
}

int Transfer::LastStatus() const {
  long status = 0;
  curl_easy_getinfo(Easy.get(), CURLINFO_RESPONSE_CODE, &status);
  return static_cast<int>(status);
}

template <void (Transfer::*Store)(std::string_view)>
std::size_t Transfer::Receive(char* data, std::size_t size, std::size_t count, void* transfer) noexcept try {
  Transfer& self = *static_cast<Transfer*>(transfer);
  const std::string_view bytes(data, size * count);
  self.ReceivedBytes += bytes.size();
  if (self.ReceivedBytes > MaxResponseBytes) return 0;
  (self.*Store)(bytes);
  return bytes.size();
} catch (const std::exception&) {
  return 0;
}

void Transfer::OnBodyData(std::string_view data) {
  if (Sent.KeepResponse) Received.Body += data;
}

void Transfer::OnHeaderLine(std::string_view line) {
  const int status = LastStatus();
  if (Received.BodyDroppedBy == 0 && (status == HttpFound || status == HttpSeeOther)) Received.BodyDroppedBy = status;

  const std::size_t colon = line.find(':');
  if (!Sent.KeepResponse || colon == std::string_view::npos) return;
  Received.Headers[std::string(line.substr(0, colon))].emplace_back(Trimmed(line.substr(colon + 1)));
}

int Transfer::OnProgress(void* transfer, curl_off_t, curl_off_t downloaded, curl_off_t, curl_off_t uploaded) noexcept {
  Transfer& self = *static_cast<Transfer*>(transfer);
  const auto now = std::chrono::steady_clock::now();
  // Sending the body again after a redirect wins no time, and neither does answering without reading it.
  if (uploaded > self.MostUploaded || (downloaded > 0 && !self.Deadline)) {
    self.Deadline = now + self.Sent.ResponseTimeout;
  }
  self.MostUploaded = std::max(self.MostUploaded, uploaded);

  if (self.Deadline && now > *self.Deadline) self.AbortedFor = CURLE_OPERATION_TIMEDOUT;
  // The body of a redirect is discarded before Receive sees it.
  if (std::cmp_greater(downloaded, MaxResponseBytes)) self.AbortedFor = CURLE_WRITE_ERROR;
  return self.AbortedFor != CURLE_OK ? 1 : 0;
}

}  // namespace hx::http
