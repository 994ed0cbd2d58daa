/*
 * Passes text from Post to the thread inside Run, which takes the whole queue at each wake,
 * rechecks the linkages and handles each message in a Step of its own. QueueMutex guards the queue
 * and the flags, while StepMutex keeps RunOnOpen and the pump from working at the same time.
 * Shutdown calls Stop before WaitStopped, since the pump leaves its loop only once StopRequested
 * is set.
 */
#include "plugin/message_pump.h"

#include <utility>

#include "host/host_link.h"
#include "host/tick.h"
#include "linkage/documents/system_document.h"

namespace quillon {

HostMessagePump::HostMessagePump(CDBManager& manager)
    : Manager(manager), Linkages(manager.GetLinkages()), Webhooks(Linkages.GetWebhooks()) {
  Webhooks.Start();
}

void HostMessagePump::Post(HostMessageKind kind, std::string_view text) {
  if (text.empty()) return;
  // The tick is read before the lock is taken, so time spent waiting for the mutex does not make
  // the message look younger.
  PendingHostMessage message{kind, std::string(text), GetTickMs()};
  {
    const std::scoped_lock lock(QueueMutex);
    Queue.push_back(std::move(message));
  }
  QueueSignal.notify_one();
}

template <typename Work>
bool HostMessagePump::Step(const Work& work) {
  const std::scoped_lock lock(StepMutex);
  DispatchOutput output;
  const bool completed = RunGuarded("the message pump", [&] { work(output); });
  // A guard of its own, so that output gathered before the work threw is still posted.
  RunGuarded("the message pump", [&] {
    Manager.PostLogMessages(std::move(output.PendingActions));
    Manager.PostMetadataMessages(std::move(output.MetadataEvents));
    Webhooks.QueueEvents(output.WebhookEvents);
  });
  return completed;
}

bool HostMessagePump::Run() {
  {
    const std::scoped_lock lock(QueueMutex);
    if (Running) return false;
    // True although nothing ran, so that the caller takes this for a finished pump and not for a
    // call that should answer a search.
    if (StopRequested) return true;
    Running = true;
  }

  // A sleep that times out gives an empty batch, which still counts as true here, so the recheck
  // runs without any message. Only nullopt ends the loop.
  while (const auto batch = WaitForWork()) {
    Step([&](DispatchOutput& output) { Linkages.RecheckLinkages(output); });
    for (const PendingHostMessage& message : *batch) Step([&](DispatchOutput& output) { Handle(message, output); });
  }

  const std::scoped_lock lock(QueueMutex);
  Running = false;
  // Signalled under the lock, so WaitStopped cannot return before this call is done with the
  // signal.
  StoppedSignal.notify_all();
  return true;
}

bool HostMessagePump::RunOnOpen() {
  const bool completed = Step([this](DispatchOutput& output) {
    if (const std::scoped_lock lock(QueueMutex); StopRequested) return;  // What it changed now could not be logged.
    // The lock ended with the if statement above, so Post is not held up while this runs.
    Manager.OnOpen(output);
  });
  const std::scoped_lock lock(QueueMutex);
  // The pump may be asleep on a limit worked out before these waits began; the flag wakes it to
  // work out a new one.
  WaitsChanged = true;
  QueueSignal.notify_one();
  return completed;
}

void HostMessagePump::Stop() {
  {
    const std::scoped_lock lock(QueueMutex);
    StopRequested = true;
  }
  QueueSignal.notify_one();
  Webhooks.Stop();
}

void HostMessagePump::WaitStopped() {
  {
    std::unique_lock lock(QueueMutex);
    StoppedSignal.wait(lock, [this] { return !Running; });
  }
  const std::scoped_lock lock(StepMutex);  // An Open under way still has messages to post.
}

std::optional<std::vector<HostMessagePump::PendingHostMessage>> HostMessagePump::WaitForWork() {
  // Asked before QueueMutex is taken. If RunOnOpen begins a wait in between, WaitsChanged is set
  // and the sleep ends at once.
  const std::optional<std::chrono::milliseconds> longestSleep = Linkages.NextThresholdExpiryMs();

  std::unique_lock lock(QueueMutex);
  const auto hasWork = [this] { return StopRequested || WaitsChanged || !Queue.empty(); };
  if (longestSleep) {
    QueueSignal.wait_for(lock, *longestSleep, hasWork);
  } else {
    QueueSignal.wait(lock, hasWork);
  }
  if (StopRequested) return std::nullopt;
  WaitsChanged = false;
  return std::exchange(Queue, {});
}

void HostMessagePump::Handle(const PendingHostMessage& message, DispatchOutput& output) {
  if (message.Kind == HostMessageKind::ConfigUpdate) return Manager.HandleConfigUpdate(message.Text);

  if (message.Kind == HostMessageKind::SystemDocument) {
    // An empty result leaves the address set earlier in place. The document then goes on to the
    // linkages like an alarm document.
    if (const std::string mac = ReadServerMac(message.Text); !mac.empty()) Webhooks.SetServerMac(mac);
  }
  Linkages.ProcessEventDocument(message.Text, message.Tick, output);
}

}  // namespace quillon
