#include "recorder.h"

#include <algorithm>
#include <utility>

#include "raw_record.h"

namespace standin {
namespace {

std::atomic<Recorder*> Current = nullptr;

constexpr std::uint64_t QueryLogLevel = 1;
constexpr std::size_t ResultOffset = 8;

Channel ChannelOf(const void* message) {
  const bool wellFormed = FieldAt<std::uint32_t>(message, 0) == 224 && FieldAt<std::uint32_t>(message, 4) == 1 &&
                          FieldAt<std::uint64_t>(message, 24) == 0xA0000;
  if (!wellFormed) return Channel::Unknown;
  const auto target = FieldAt<std::uint64_t>(message, 40);
  const auto command = FieldAt<std::uint64_t>(message, 48);
  if (command == 0x1000002 && target == 64) return Channel::Log;
  if (command == 0x1000010 && target == 4) return Channel::Status;
  if (command == 0x1000010 && target == 256) return Channel::Configuration;
  if (command == 0x4000010 && target == 4) return Channel::Reply;
  return Channel::Unknown;
}

Message Decode(const void* raw) {
  Message message{ChannelOf(raw), std::string(FieldAt<const char*>(raw, 16), FieldAt<std::uint32_t>(raw, 8)),
                  FieldAt<std::uint64_t>(raw, 64), FieldAt<std::uint64_t>(raw, 32)};
  if (message.Via != Channel::Log) return message;
  // Only a log line counts its terminator.
  if (!message.Text.ends_with('\0')) return {};
  message.Text.pop_back();
  return message;
}

}  // namespace

Recorder::Recorder() { Current = this; }

Recorder::~Recorder() { Current = nullptr; }

std::int32_t Recorder::Callback(void* message, void* status) {
  Recorder* recorder = Current;
  if (recorder == nullptr) return 0;
  if (FieldAt<std::uint64_t>(message, 48) == QueryLogLevel) {
    SetFieldAt(status, ResultOffset, recorder->LogThreshold.load());
  } else {
    SetFieldAt(status, ResultOffset, recorder->ErrorCode.load());
    recorder->Receive(Decode(message));
  }
  return 0;
}

void Recorder::Observe(Observer observer) {
  const std::scoped_lock lock(Mutex);
  OnMessage = std::make_shared<const Observer>(std::move(observer));
}

std::vector<Message> Recorder::Messages() const {
  const std::scoped_lock lock(Mutex);
  return Kept;
}

std::vector<std::string> Recorder::Texts(Channel channel) const {
  const std::scoped_lock lock(Mutex);
  std::vector<std::string> texts;
  for (const Message& message : Kept) {
    if (message.Via == channel) texts.push_back(message.Text);
  }
  return texts;
}

void Recorder::Clear() {
  const std::scoped_lock lock(Mutex);
  Kept.clear();
}

std::size_t Recorder::Count(std::string_view text) const {
  const std::scoped_lock lock(Mutex);
  return CountFrom(0, text);
}

bool Recorder::WaitFor(std::string_view text, std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(Mutex);
  std::size_t seen = 0;
  std::size_t found = 0;
  return Arrived.wait_for(lock, timeout, [&] {
    found += CountFrom(std::exchange(seen, Kept.size()), text);
    return found >= count;
  });
}

void Recorder::Receive(const Message& message) {
  std::unique_lock lock(Mutex);
  const std::shared_ptr<const Observer> observer = OnMessage;
  if (Keep) {
    Kept.push_back(message);
    Arrived.notify_all();
  }
  lock.unlock();
  if (observer != nullptr && *observer) (*observer)(message);
}

std::size_t Recorder::CountFrom(std::size_t first, std::string_view text) const {
  std::size_t count = 0;
  for (std::size_t index = first; index < Kept.size(); ++index) {
    if (Kept[index].Text.find(text) != std::string::npos) ++count;
  }
  return count;
}

}  // namespace standin
