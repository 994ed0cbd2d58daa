#pragma once

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <thread>

#include <gmock/gmock.h>

#include "recorder.h"

namespace test {

// For conditions that nothing signals, such as a row that another connection commits.
template <typename Condition>
bool Eventually(const Condition& condition) {
  const auto deadline = std::chrono::steady_clock::now() + standin::Patience;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

// The log so far, each line behind its level.
inline std::vector<std::string> LogOf(const standin::Recorder& host, std::uint64_t lowestLevel = 0) {
  std::vector<std::string> lines;
  for (const standin::Message& message : host.Messages()) {
    if (message.Via != standin::Channel::Log || message.Level < lowestLevel) continue;
    lines.push_back(std::to_string(message.Level) + ' ' + message.Text);
  }
  return lines;
}

// Lowers a limit of this process for as long as it lives.
class ResourceLimit {
 public:
  ResourceLimit(int resource, rlim_t value) : Resource(resource) {
    getrlimit(Resource, &Previous);
    const rlimit limit{value, Previous.rlim_max};
    setrlimit(Resource, &limit);
  }
  ~ResourceLimit() { setrlimit(Resource, &Previous); }

 private:
  int Resource;
  rlimit Previous{};
};

// While it lives, no write of this process reaches beyond that many bytes of a file.
class FullDisk {
 public:
  explicit FullDisk(rlim_t bytes) : Limit(std::in_place, RLIMIT_FSIZE, bytes) {}
  ~FullDisk() {
    Limit.reset();  // first, or another thread's write could still raise the signal
    std::signal(SIGXFSZ, PreviousHandler);
  }

 private:
  void (*PreviousHandler)(int) = std::signal(SIGXFSZ, SIG_IGN);
  std::optional<ResourceLimit> Limit;
};

}  // namespace test
