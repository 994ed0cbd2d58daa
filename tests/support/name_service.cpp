#include "support/name_service.h"

#include <dlfcn.h>
#include <netdb.h>

#include <atomic>
#include <string_view>

#include "support/conditions.h"

namespace {

std::atomic<bool> Dead = false;
std::atomic<int> Waiting = 0;

}  // namespace

extern "C" [[gnu::visibility("default")]] int getaddrinfo(const char* name, const char* service, const addrinfo* hints,
                                                          addrinfo** result) {
  if (std::string_view(name) == "dead.test") {
    ++Waiting;
    test::Eventually([] { return !Dead; });
    --Waiting;
  }
  if (std::string_view(name) != "receiver.test") return EAI_NONAME;
  return reinterpret_cast<decltype(&getaddrinfo)>(dlsym(RTLD_NEXT, "getaddrinfo"))("127.0.0.1", service, hints, result);
}

namespace test {

DeadNameServer::DeadNameServer() { Dead = true; }

DeadNameServer::~DeadNameServer() { Dead = false; }

bool DeadNameServer::HoldsALookup() const { return Waiting != 0; }

}  // namespace test
