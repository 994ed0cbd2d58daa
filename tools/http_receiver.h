// A small HTTP server on the loopback interface, to receive webhooks.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace standin {

struct HttpRequest {
  std::string Head;  // the request line and the header lines
  std::string Body;

  // The value of the first header with exactly this name.
  std::optional<std::string> Header(std::string_view name) const;
};

// One client's connection. A subclass may put TLS in between.
class HttpConnection {
 public:
  explicit HttpConnection(int descriptor) : Descriptor(descriptor) {}
  virtual ~HttpConnection() = default;

  // Nothing once the connection has ended.
  std::optional<HttpRequest> ReadRequest();

  // False once the connection has ended.
  virtual bool Write(std::string_view bytes);

  // Answers without a body. Each of the further headers ends with its line break.
  bool Respond(int status, const std::string& headers = "");

 protected:
  virtual std::ptrdiff_t Read(char* buffer, std::size_t size);

 private:
  bool ReadMore();

  int Descriptor;
  std::string Unread;
};

// Listens on a free port of 127.0.0.1 and gives each connection a thread. Destruction ends the connections.
class LoopbackServer {
 public:
  using Handler = std::function<void(int descriptor)>;

  explicit LoopbackServer(Handler handler);
  ~LoopbackServer();

  int Port() const { return BoundPort; }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(BoundPort); }
  std::size_t ConnectionCount() const;

 private:
  void Accept();

  Handler Serve;
  int Listener;
  int BoundPort = 0;
  std::thread Acceptor;

  mutable std::mutex Mutex;
  std::vector<std::pair<int, std::thread>> Connections;
};

// Keeps every request and answers it with one status.
class HttpReceiver {
 public:
  explicit HttpReceiver(int status = 200);

  // All requests so far, once there are that many or patience has run out.
  std::vector<HttpRequest> WaitFor(std::size_t count);

 private:
  std::mutex Mutex;
  std::condition_variable Arrived;
  std::vector<HttpRequest> Requests;

 public:
  LoopbackServer Server;  // last, since its threads use the rest
};

}  // namespace standin
