#include "webhook/webhook_manager.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <map>
#include <utility>

#include <boost/asio/executor_work_guard.hpp>

#include "host/host_link.h"
#include "webhook/event_json.h"
#include "webhook/webhook_request.h"

namespace hx {

using quillon::HostLog;
using quillon::LogError;
using quillon::LogProgress;
using quillon::LogWarning;
using quillon::WebhookEvent;

namespace {

// An interval of 0 or less must not make the sender spin.
constexpr std::chrono::milliseconds ShortestInterval{100};

const char* ErrorText(http::Error error) {
  constexpr std::array Texts = {
      "unknown",
      "internal error",
      "unsupported protocol",
      "malformed url",
      "failed proxy resolve",
      "failed host resolve",
      "failed connect",
      "protocol error",
      "partial file",
      "write failed",
      "read failed",
      "out fo memory",
      "timed out",
      "range not supported or accepted",
      "tls handshake failed",
      "too many redirects",
      "send error",
      "receive error",
      "tls cipher not available",
      "unable to verify SSL certificate",
      "bad content encoding",
  };
  const auto code = static_cast<std::size_t>(error);
  return Texts[code < Texts.size() ? code : 0];
}

}  // namespace

CWebhookManager::CWebhookManager(const quillon::WebhookConfig& config) : Config(config), HttpClient(IoService) {}

CWebhookManager::~CWebhookManager() {
  Stop();
  if (SenderThread.joinable()) SenderThread.join();
  if (IoThread.joinable()) IoThread.join();
}

bool CWebhookManager::Start() {
  const std::scoped_lock lock(Mutex);
  if (SenderThread.joinable()) return false;
  Running = true;
  IoService.restart();
  SenderThread = std::thread([this] { SenderLoop(); });
  IoThread = std::thread([this] { IoLoop(); });
  return true;
}

void CWebhookManager::Stop() {
  {
    const std::scoped_lock lock(Mutex);
    Running = false;
  }
  IoService.stop();
  Stopped.notify_all();
}

void CWebhookManager::SetServerMac(const std::string& mac) {
  const std::scoped_lock lock(Mutex);
  ServerMac = mac;
}

void CWebhookManager::QueueEvents(const std::vector<WebhookEvent>& events) {
  if (events.empty()) return;
  if (Config.GetTraceLog()) {
    if (events.size() == 1) {
      HostLog(LogProgress, "queueing webhook event for source type %u", events.front().SourceType);
    } else {
      HostLog(LogProgress, "queueing %zu webhook events", events.size());
    }
  }

  const std::scoped_lock lock(Mutex);
  Pending.insert(Pending.end(), events.begin(), events.end());
  while (ServerMac.empty() && Pending.size() > MaxEventsWithoutMac) {
    Pending.pop_front();
    ++DroppedThisCycle;
  }
}

bool CWebhookManager::IsRunning() {
  const std::scoped_lock lock(Mutex);
  return Running;
}

void CWebhookManager::SenderLoop() {
  while (IsRunning()) quillon::RunGuarded("the webhook sender", [this] { RunCycle(); });
}

void CWebhookManager::RunCycle() {
  std::unique_lock lock(Mutex);
  const std::chrono::milliseconds interval = std::chrono::seconds(Config.GetSendInterval());
  if (Stopped.wait_for(lock, std::max(interval, ShortestInterval), [this] { return !Running; })) return;

  const std::size_t dropped = std::exchange(DroppedThisCycle, 0);
  const std::string mac = ServerMac;
  EventList events;
  if (!mac.empty()) events.swap(Pending);
  lock.unlock();

  if (dropped != 0) HostLog(LogError, "Dropped %zu webhook events while the server MAC address was unknown", dropped);
  if (!events.empty()) SendBatches(mac, std::move(events));
}

void CWebhookManager::SendBatches(const std::string& mac, EventList events) {
  if (Config.GetTraceLog()) HostLog(LogProgress, "processing %zu webhook events", events.size());

  std::map<std::pair<std::string, std::string>, std::vector<WebhookEvent>> batches;
  for (WebhookEvent& event : events) {
    auto& batch = batches[{event.TargetId, event.RouteId}];
    batch.push_back(std::move(event));
  }

  for (const auto& [ids, batch] : batches) {
    if (!IsRunning()) return;
    const std::optional<quillon::WebhookTarget> target = Config.GetTarget(ids.first);
    const quillon::WebhookRoute* route = target ? target->FindRoute(ids.second) : nullptr;
    if (route == nullptr) continue;

    http::Request request = quillon::BuildRequest(*target, *route, quillon::BuildWebhookBody(mac, batch));
    const std::string url = quillon::UrlForLog(*target, *route);
    if (Config.GetTraceLog()) HostLog(LogProgress, "making HTTP request to %s", url.c_str());
    HttpClient.Send(std::move(request), [this, url](const http::Request&, const http::Response& response,
                                                    http::Error error) { OnResponse(url, response, error); });
  }
}

void CWebhookManager::IoLoop() {
  const auto work = boost::asio::make_work_guard(IoService);
  while (IsRunning()) {
    try {
      IoService.run();  // Short of an exception, only Stop ends it.
    } catch (const std::exception& error) {
      HostLog(LogError, "io_service error: %s\n", error.what());
    }
  }
}

void CWebhookManager::OnResponse(const std::string& urlForLog, const http::Response& response,
                                 http::Error error) const {
  constexpr int HttpOk = 200;
  // A 303 says that the batch was taken. A 302 does not, and the GET that follows it carries none.
  const bool endedWithoutBatch = response.Status == HttpOk && response.BodyDroppedBy == http::HttpFound;
  const int status = endedWithoutBatch ? http::HttpFound : response.Status;
  const char* url = urlForLog.c_str();
  if (error != http::Error::None) {
    HostLog(LogError, "Call to %s failed: %s (%d)\n", url, ErrorText(error), static_cast<int>(error));
  } else if (status != HttpOk) {
    HostLog(LogWarning, "HTTP Response code from %s: %d\n", url, status);
  } else if (Config.GetTraceLog()) {
    HostLog(LogProgress, "HTTP request to %s was successful", url);
  }
}

}  // namespace hx
