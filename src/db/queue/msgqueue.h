#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <memory>
#include <mutex>

namespace pt {

struct message {
  static constexpr int quit_id = -1;

  explicit message(int message_id) : id(message_id) {}
  virtual ~message() = default;

  const int id;
};

// A bounded queue that any thread posts to and one thread, the handler, works off.
class msgqueue {
 public:
  explicit msgqueue(std::size_t limit) : limit_(limit) {}
  virtual ~msgqueue() = default;

  // These wait while the queue is full. Once it is closed they drop the message. Any thread but the handler.
  void post(std::unique_ptr<message> posted);
  void posturgent(std::unique_ptr<message> posted);

  // Whether a post would wait now. Any thread.
  bool full() const;

  // Drops what is queued and releases the waiting posters. Any thread.
  void close();

  // Waits for the next message, handles it and deletes it. The handler's thread.
  void processone();

  // The same, but returns false at once when no message is waiting.
  bool process_pending();

 protected:
  virtual void msghandler(message& received) = 0;

  // For what msghandler does not know: notes a quit message and ignores any other.
  void defhandler(const message& received) { quit_ = quit_ || received.id == message::quit_id; }
  bool quit() const { return quit_; }

 private:
  void insert(std::unique_ptr<message> posted, bool at_head);
  void handle_first(std::unique_lock<std::mutex>& lock);

  const std::size_t limit_;
  bool quit_ = false;  // the handler's alone

  mutable std::mutex mutex_;
  std::condition_variable has_room_;
  std::condition_variable has_message_;
  std::deque<std::unique_ptr<message>> messages_;
  bool closed_ = false;
};

}  // namespace pt
