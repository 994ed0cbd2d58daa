#pragma once

#include <cstdint>
#include <cstdlib>
#include <future>
#include <string>
#include <string_view>

#include "db/db_manager.h"
#include "recorder.h"
#include "scratch_folder.h"
#include "webhook/event_json.h"

namespace fuzz {

inline std::string_view TextOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

inline std::string Seed(const char* name) { return standin::ReadFile(std::string(QUILLON_SEEDS "/") + name); }

// A host that aborts when it is sent a malformed document, or told of an exception that nobody expected.
class StrictHost {
 public:
  StrictHost() {
    Received.Keep = false;
    Received.Observe([](const standin::Message& message) {
      const bool isLog = message.Via == standin::Channel::Log;
      if (isLog ? message.Text.starts_with("Unexpected") : tinyxml2::XMLDocument().Parse(message.Text.c_str()) != 0) {
        std::abort();
      }
    });
    quillon::PluginHostCallback = [](quillon::HostMessage* message, quillon::HostCallStatus* status) {
      return standin::Recorder::Callback(message, status);
    };
  }

 private:
  standin::Recorder Received;
};

// Every look at the tick moves it on by a second, so that waits come to their end.
struct HurriedClock : hx::CEventsHelper {
  std::int64_t Now() const override { return 1'790'000'000; }
  std::uint32_t TickMs() const override { return Tick += 1000; }

  mutable std::atomic<std::uint32_t> Tick = 0;
};

// An open plug-in in a folder of its own. The calling thread stands in for the pump.
class Rig {
 public:
  Rig() {
    if (!Manager.IsOpen()) std::abort();
    quillon::DispatchOutput none;
    Manager.OnOpen(none);
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;
  ~Rig() { Manager.Close(); }

  void Alarm(std::string_view text) {
    quillon::DispatchOutput output;
    Manager.GetLinkages().RecheckLinkages(output);
    Manager.GetLinkages().ProcessEventDocument(text, Clock.TickMs(), output);
    Manager.PostLogMessages(std::move(output.PendingActions));
    Manager.PostMetadataMessages(std::move(output.MetadataEvents));
    quillon::BuildWebhookBody("mac", output.WebhookEvents);
  }

 private:
  StrictHost Host;
  standin::ScratchFolder Folder;
  HurriedClock Clock;

 public:
  quillon::CDBManager Manager{Clock};

 private:
  std::future<bool> Worker = std::async(std::launch::async, [this] { return Manager.WorkerMain(); });
};

}  // namespace fuzz
