#pragma once

#include <functional>
#include <memory>

#include "webhook/http/http_types.h"

namespace boost::asio {
class io_context;
}

namespace hx::http {

// Runs on the I/O thread, and every other transfer waits while it does.
using Completion = std::function<void(const Request&, const Response&, Error)>;

// Runs any number of HTTP and HTTPS transfers at once on the one thread that runs the I/O service, and keeps their
// connections for reuse. It neither logs nor retries.
class Client {
 public:
  // The service must outlive the client.
  explicit Client(boost::asio::io_context& ioService);

  // The service must have stopped for good. Transfers under way are freed without a call of their completion.
  ~Client();

  // Returns at once. The completion, which may be empty, is called once when the transfer ends. Any thread.
  void Send(Request request, Completion completion);

 private:
  class State;
  std::unique_ptr<State> Self;
};

}  // namespace hx::http
