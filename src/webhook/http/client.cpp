// libcurl says which sockets to watch and when to wake it. Here those wishes become waits of the I/O service.
#include "webhook/http/client.h"

#include <dlfcn.h>
#include <fcntl.h>

#include <map>
#include <stdexcept>
#include <utility>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>

#include "webhook/http/transfer.h"

namespace hx::http {
namespace {

using boost::asio::ip::tcp;
using boost::system::error_code;

// A name lookup may outlive the plug-in, and its thread runs libcurl's code.
void KeepCurlMapped() {
  Dl_info library{};
  if (dladdr(curl_version_info(CURLVERSION_NOW), &library) == 0) return;
  if (void* handle = dlopen(library.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE)) dlclose(handle);
}

// libcurl counts these, so a host that uses it too is not disturbed.
struct CurlLibrary {
  CurlLibrary() {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) throw std::runtime_error("libcurl cannot be initialised");
    KeepCurlMapped();
  }
  CurlLibrary(const CurlLibrary&) = delete;
  CurlLibrary& operator=(const CurlLibrary&) = delete;
  ~CurlLibrary() { curl_global_cleanup(); }
};

// Directions are sets of CURL_POLL_IN and CURL_POLL_OUT.
struct WatchedSocket {
  explicit WatchedSocket(boost::asio::io_context& ioService) : Socket(ioService) {}

  tcp::socket Socket;
  int Wanted = CURL_POLL_NONE;
  int Waiting = CURL_POLL_NONE;
};

}  // namespace

// Used on the I/O thread only.
class Client::State {
 public:
  explicit State(boost::asio::io_context& ioService) : IoService(ioService), Timer(ioService) {
    if (Multi == nullptr) throw std::runtime_error("libcurl cannot create a multi handle");
    curl_multi_setopt(Multi.get(), CURLMOPT_SOCKETFUNCTION, &OnSocketAction);
    curl_multi_setopt(Multi.get(), CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(Multi.get(), CURLMOPT_TIMERFUNCTION, &OnTimerChange);
    curl_multi_setopt(Multi.get(), CURLMOPT_TIMERDATA, this);
  }

  ~State() {
    for (const auto& [handle, transfer] : Transfers) curl_multi_remove_handle(Multi.get(), handle);
  }

  void StartRequest(Request request, Completion completion) {
    auto transfer = std::make_unique<Transfer>(std::move(request), std::move(completion));
    if (!transfer->Configure()) return transfer->Finish(CURLE_FAILED_INIT);

    CURL* handle = transfer->Handle();
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETFUNCTION, &OnOpenSocket);
    curl_easy_setopt(handle, CURLOPT_OPENSOCKETDATA, this);
    curl_easy_setopt(handle, CURLOPT_CLOSESOCKETFUNCTION, &OnCloseSocket);
    curl_easy_setopt(handle, CURLOPT_CLOSESOCKETDATA, this);
    Transfers.emplace(handle, std::move(transfer));
    if (curl_multi_add_handle(Multi.get(), handle) != CURLM_OK) Finish(handle, CURLE_FAILED_INIT);
  }

  boost::asio::io_context& IoService;

 private:
  static State& From(void* state) { return *static_cast<State*>(state); }

  static curl_socket_t OnOpenSocket(void* state, curlsocktype purpose, curl_sockaddr* address) noexcept try {
    if (purpose != CURLSOCKTYPE_IPCXN) return CURL_SOCKET_BAD;
    auto watched = std::make_shared<WatchedSocket>(From(state).IoService);
    watched->Socket.open(address->family == AF_INET6 ? tcp::v6() : tcp::v4());
    const curl_socket_t descriptor = watched->Socket.native_handle();
    fcntl(descriptor, F_SETFD, FD_CLOEXEC);  // Programs that the host starts must not keep our connections open.
    From(state).Sockets[descriptor] = std::move(watched);
    return descriptor;
  } catch (const std::exception&) {
    return CURL_SOCKET_BAD;
  }

  static int OnCloseSocket(void* state, curl_socket_t descriptor) noexcept {
    if (auto entry = From(state).Sockets.extract(descriptor)) {
      error_code ignored;
      entry.mapped()->Socket.close(ignored);
    }
    return 0;
  }

  static int OnSocketAction(CURL*, curl_socket_t descriptor, int what, void* state, void*) noexcept try {
    // The resolver has sockets of its own. libcurl looks after those through the timer.
    const auto found = From(state).Sockets.find(descriptor);
    if (found == From(state).Sockets.end()) return 0;
    found->second->Wanted = what == CURL_POLL_REMOVE ? CURL_POLL_NONE : what;
    From(state).Watch(found->second);
    return 0;
  } catch (const std::exception&) {
    return -1;
  }

  static int OnTimerChange(CURLM*, long milliseconds, void* state) noexcept try {
    State& self = From(state);
    self.Timer.cancel();
    if (milliseconds < 0) return 0;
    self.Timer.expires_after(std::chrono::milliseconds(milliseconds));
    self.Timer.async_wait([&self](error_code error) {
      if (!error) self.Drive(CURL_SOCKET_TIMEOUT, 0);
    });
    return 0;
  } catch (const std::exception&) {
    return -1;
  }

  // Starts the waits that are wanted and not yet under way.
  void Watch(const std::shared_ptr<WatchedSocket>& watched) {
    for (const int direction : {CURL_POLL_IN, CURL_POLL_OUT}) {
      if (!watched->Socket.is_open() || (watched->Wanted & ~watched->Waiting & direction) == 0) continue;
      watched->Socket.async_wait(
          direction == CURL_POLL_IN ? tcp::socket::wait_read : tcp::socket::wait_write,
          [this, watched, direction](error_code error) { OnSocketReady(watched, direction, error); });
      watched->Waiting |= direction;
    }
  }

  void OnSocketReady(const std::shared_ptr<WatchedSocket>& watched, int direction, error_code error) {
    watched->Waiting &= ~direction;
    if (!watched->Socket.is_open() || (watched->Wanted & direction) == 0) return;

    const int ready = direction == CURL_POLL_IN ? CURL_CSELECT_IN : CURL_CSELECT_OUT;
    Drive(watched->Socket.native_handle(), error ? CURL_CSELECT_ERR : ready);
    if (!error) Watch(watched);
  }

  void Drive(curl_socket_t descriptor, int events) {
    int stillRunning = 0;
    curl_multi_socket_action(Multi.get(), descriptor, events, &stillRunning);
    CollectFinished();
  }

  void CollectFinished() {
    int left = 0;
    while (const CURLMsg* message = curl_multi_info_read(Multi.get(), &left)) {
      if (message->msg == CURLMSG_DONE) Finish(message->easy_handle, message->data.result);
    }
  }

  void Finish(CURL* handle, CURLcode result) {
    curl_multi_remove_handle(Multi.get(), handle);
    if (const auto entry = Transfers.extract(handle)) entry.mapped()->Finish(result);
  }

  // Cleaning up the handles calls back for the timer and the sockets, so those are declared first and go last.
  CurlLibrary Library;
  boost::asio::steady_timer Timer;
  std::map<curl_socket_t, std::shared_ptr<WatchedSocket>> Sockets;
  std::unique_ptr<CURLM, decltype(&curl_multi_cleanup)> Multi{curl_multi_init(), curl_multi_cleanup};
  std::map<CURL*, std::unique_ptr<Transfer>> Transfers;
};

Client::Client(boost::asio::io_context& ioService) : Self(std::make_unique<State>(ioService)) {}

Client::~Client() = default;

void Client::Send(Request request, Completion completion) {
  boost::asio::post(Self->IoService,
                    [state = Self.get(), request = std::move(request), completion = std::move(completion)]() mutable {
                      state->StartRequest(std::move(request), std::move(completion));
                    });
}

}  // namespace hx::http
