#include "db/queue/msgqueue.h"

#include <utility>

namespace pt {

void msgqueue::post(std::unique_ptr<message> posted) { insert(std::move(posted), false); }

void msgqueue::posturgent(std::unique_ptr<message> posted) { insert(std::move(posted), true); }

bool msgqueue::full() const {
  const std::scoped_lock lock(mutex_);
  return messages_.size() >= limit_;
}

void msgqueue::close() {
  const std::scoped_lock lock(mutex_);
  closed_ = true;
  messages_.clear();
  has_room_.notify_all();
}

void msgqueue::processone() {
  std::unique_lock lock(mutex_);
  has_message_.wait(lock, [this] { return !messages_.empty(); });
  handle_first(lock);
}

bool msgqueue::process_pending() {
  std::unique_lock lock(mutex_);
  if (messages_.empty()) return false;
  handle_first(lock);
  return true;
}

void msgqueue::insert(std::unique_ptr<message> posted, bool at_head) {
  std::unique_lock lock(mutex_);
  has_room_.wait(lock, [this] { return closed_ || messages_.size() < limit_; });
  if (closed_) return;
  messages_.insert(at_head ? messages_.begin() : messages_.end(), std::move(posted));
  lock.unlock();
  has_message_.notify_one();
}

void msgqueue::handle_first(std::unique_lock<std::mutex>& lock) {
  const std::unique_ptr<message> first = std::move(messages_.front());
  messages_.pop_front();
  lock.unlock();
  has_room_.notify_one();
  msghandler(*first);
}

}  // namespace pt
