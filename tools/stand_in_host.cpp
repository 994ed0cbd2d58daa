#include "stand_in_host.h"

#include <memory>
#include <mutex>
#include <utility>

namespace standin {

bool StandInHost::Start() {
  Load();
  StartWorker();
  if (Plugin.Open() != Done) return false;
  StartPump();
  return true;
}

Record StandInHost::Load() {
  Loaded = true;
  return Plugin.Load();
}

void StandInHost::StartWorker() {
  Worker = std::async(std::launch::async, [this] { return Plugin.Ioctl(1); });
}

void StandInHost::StartPump() {
  // The pump does not announce itself. Of two empty reads one stays as the pump, and the other's return proves it.
  struct FirstReturn {
    std::once_flag Once;
    std::promise<void> Happened;
  };
  const auto first = std::make_shared<FirstReturn>();
  const std::future<void> happened = first->Happened.get_future();
  for (int reader = 0; reader < 2; ++reader) {
    Readers.push_back(std::async(std::launch::async, [this, first] {
      Plugin.Read({nullptr, 0});
      std::call_once(first->Once, [&] { first->Happened.set_value(); });
    }));
  }
  happened.wait();
}

Outcome StandInHost::Stop() {
  if (!std::exchange(Loaded, false)) return {};
  if (Worker.valid()) Plugin.Close();
  Plugin.Unload();
  Readers.clear();
  return Worker.valid() ? Worker.get() : Outcome{};
}

}  // namespace standin
