#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/io_context.hpp>

#include "records/dispatch_output.h"
#include "webhook/http/client.h"
#include "webhook/webhook_config.h"

namespace hx {

// Gathers webhook events and, once in every send interval, posts one request for each target and route. Delivery is
// fire and forget: the outcome is logged, and nothing is stored or tried again.
class CWebhookManager {
 public:
  // While the server's MAC address is unknown nothing can be sent, and only this many of the newest events are kept.
  static constexpr std::size_t MaxEventsWithoutMac = 100'000;

  // The configuration must outlive the manager.
  explicit CWebhookManager(const quillon::WebhookConfig& config);

  // Stops the manager and joins its threads.
  ~CWebhookManager();

  // Starts the sender thread and the I/O thread. False when they were started before, even if they have stopped.
  bool Start();

  // Returns at once. Pending events are not sent, and transfers under way get no outcome. Any thread.
  void Stop();

  // Any thread.
  void SetServerMac(const std::string& mac);

  // The events wait for the end of the current interval. Any thread.
  void QueueEvents(const std::vector<quillon::WebhookEvent>& events);

 private:
  using EventList = std::deque<quillon::WebhookEvent>;

  bool IsRunning();

  // The sender thread.
  void SenderLoop();
  void RunCycle();
  void SendBatches(const std::string& mac, EventList events);

  // The I/O thread.
  void IoLoop();
  void OnResponse(const std::string& urlForLog, const http::Response& response, http::Error error) const;

  const quillon::WebhookConfig& Config;
  boost::asio::io_context IoService;
  http::Client HttpClient;
  std::thread SenderThread;
  std::thread IoThread;

  std::mutex Mutex;  // taken before the configuration's, never after it
  std::condition_variable Stopped;
  bool Running = false;
  std::string ServerMac;
  EventList Pending;
  std::size_t DroppedThisCycle = 0;
};

}  // namespace hx
