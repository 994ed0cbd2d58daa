#include "http_receiver.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <stdexcept>
#include <utility>

#include "recorder.h"

namespace standin {

std::optional<std::string> HttpRequest::Header(std::string_view name) const {
  const std::string start = std::string("\r\n").append(name).append(": ");
  const std::size_t found = Head.find(start);
  if (found == std::string::npos) return std::nullopt;
  const std::size_t value = found + start.size();
  return Head.substr(value, Head.find("\r\n", value) - value);
}

std::optional<HttpRequest> HttpConnection::ReadRequest() {
  constexpr std::string_view EndOfHead = "\r\n\r\n";
  while (Unread.find(EndOfHead) == std::string::npos) {
    if (!ReadMore()) return std::nullopt;
  }
  HttpRequest request{Unread.substr(0, Unread.find(EndOfHead))};
  Unread.erase(0, request.Head.size() + EndOfHead.size());
  if (request.Header("Expect")) Write("HTTP/1.1 100 Continue\r\n\r\n");

  const std::size_t length = std::stoul(request.Header("Content-Length").value_or("0"));
  while (Unread.size() < length) {
    if (!ReadMore()) return std::nullopt;
  }
  request.Body = Unread.substr(0, length);
  Unread.erase(0, length);
  return request;
}

bool HttpConnection::Write(std::string_view bytes) {
  return send(Descriptor, bytes.data(), bytes.size(), MSG_NOSIGNAL) == std::ssize(bytes);
}

bool HttpConnection::Respond(int status, const std::string& headers) {
  return Write("HTTP/1.1 " + std::to_string(status) + " -\r\n" + headers + "Content-Length: 0\r\n\r\n");
}

std::ptrdiff_t HttpConnection::Read(char* buffer, std::size_t size) { return recv(Descriptor, buffer, size, 0); }

bool HttpConnection::ReadMore() {
  std::array<char, 65536> buffer;
  const std::ptrdiff_t count = Read(buffer.data(), buffer.size());
  if (count > 0) Unread.append(buffer.data(), static_cast<std::size_t>(count));
  return count > 0;
}

LoopbackServer::LoopbackServer(Handler handler)
    : Serve(std::move(handler)), Listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in address{.sin_family = AF_INET, .sin_addr = {htonl(INADDR_LOOPBACK)}};
  socklen_t size = sizeof address;
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  if (bind(Listener, generic, size) != 0 || listen(Listener, SOMAXCONN) != 0 ||
      getsockname(Listener, generic, &size) != 0) {
    close(Listener);
    throw std::runtime_error("cannot listen on the loopback interface");
  }
  BoundPort = ntohs(address.sin_port);
  Acceptor = std::thread([this] { Accept(); });
}

LoopbackServer::~LoopbackServer() {
  shutdown(Listener, SHUT_RDWR);
  Acceptor.join();
  close(Listener);
  for (auto& [descriptor, thread] : Connections) {
    shutdown(descriptor, SHUT_RDWR);
    thread.join();
    close(descriptor);
  }
}

std::size_t LoopbackServer::ConnectionCount() const {
  const std::scoped_lock lock(Mutex);
  return Connections.size();
}

void LoopbackServer::Accept() {
  for (int descriptor; (descriptor = accept4(Listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
    const std::scoped_lock lock(Mutex);
    Connections.emplace_back(descriptor, [this, descriptor] {
      Serve(descriptor);
      shutdown(descriptor, SHUT_RDWR);
    });
  }
}

HttpReceiver::HttpReceiver(int status)
    : Server([this, status](int descriptor) {
        HttpConnection connection(descriptor);
        while (std::optional<HttpRequest> request = connection.ReadRequest()) {
          connection.Respond(status);
          const std::scoped_lock lock(Mutex);
          Requests.push_back(std::move(*request));
          Arrived.notify_all();
        }
      }) {}

std::vector<HttpRequest> HttpReceiver::WaitFor(std::size_t count) {
  std::unique_lock lock(Mutex);
  Arrived.wait_for(lock, Patience, [&] { return Requests.size() >= count; });
  return Requests;
}

}  // namespace standin
