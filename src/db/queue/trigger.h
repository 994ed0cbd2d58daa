#pragma once

#include <condition_variable>
#include <mutex>

namespace pt {

// Something that happens once. Any thread.
class trigger {
 public:
  // Releases those who wait, now or later. One of them may destroy the trigger as soon as it is released.
  void post() {
    const std::scoped_lock lock(mutex_);
    posted_ = true;
    signal_.notify_all();
  }

  void wait() const {
    std::unique_lock lock(mutex_);
    signal_.wait(lock, [this] { return posted_; });
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable signal_;
  bool posted_ = false;
};

}  // namespace pt
