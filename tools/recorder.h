#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// Long enough for a sanitized build on a busy machine. Only a failure waits this long.
inline constexpr std::chrono::seconds Patience{120};

enum class Channel { Log, Status, Configuration, Reply, Unknown };

struct Message {
  Channel Via = Channel::Unknown;
  std::string Text;
  std::uint64_t Level = 0;        // of a log line
  std::uint64_t Destination = 0;  // of a reply
};

// The host's end of the callback. The callback has no context, so there is one recorder at a time. Any thread.
class Recorder {
 public:
  using Observer = std::function<void(const Message&)>;

  Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;
  ~Recorder();

  static std::int32_t Callback(void* message, void* status);

  // The observer runs inside the callback, on the plug-in's calling thread, after the message has been kept.
  void Observe(Observer observer);

  std::vector<Message> Messages() const;
  std::vector<std::string> Texts(Channel channel) const;
  void Clear();

  // How many of the kept messages contain the text.
  std::size_t Count(std::string_view text) const;

  // False when the time runs out before that many do.
  bool WaitFor(std::string_view text, std::size_t count = 1, std::chrono::milliseconds timeout = Patience) const;

  std::atomic<std::int32_t> LogThreshold = -1;
  std::atomic<std::int32_t> ErrorCode = 0;  // the answer to every document and reply
  std::atomic<bool> Keep = true;            // Without it only the observer sees a message.

 private:
  void Receive(const Message& message);
  std::size_t CountFrom(std::size_t first, std::string_view text) const;

  mutable std::mutex Mutex;
  mutable std::condition_variable Arrived;
  std::vector<Message> Kept;
  std::shared_ptr<const Observer> OnMessage;
};

}  // namespace standin
