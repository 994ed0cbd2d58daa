#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/db_manager.h"
#include "webhook/webhook_manager.h"

namespace quillon {

enum class HostMessageKind { AlarmDocument, ConfigUpdate, SystemDocument };

// Takes documents from the host's threads and handles them in order on one thread, the pump, which is also the clock of
// the threshold waits. It carries what comes of them to the database and to the webhook manager.
class HostMessagePump {
 public:
  // Starts the webhook threads. The manager must outlive the pump.
  explicit HostMessagePump(CDBManager& manager);

  // Copies the document into the queue and returns at once. An empty one is ignored. Any thread.
  void Post(HostMessageKind kind, std::string_view text);

  // Makes the calling thread the pump until Stop. False, at once, when another thread is the pump.
  bool Run();

  // Runs the manager's OnOpen between two documents, and has the pump look at the waits that it began. False when it
  // broke off. Any other thread.
  bool RunOnOpen();

  // Stops webhook delivery, and the pump after the batch in hand. What is still queued stays unhandled. Any thread.
  void Stop();

  // Returns when no thread is the pump. Any other thread.
  void WaitStopped();

 private:
  struct PendingHostMessage {
    HostMessageKind Kind;
    std::string Text;
    std::uint32_t Tick;  // A threshold counts from the arrival of its alarm, not from its handling.
  };

  // Sleeps until there are documents or a wait needs attention. Nothing when the pump is to stop.
  std::optional<std::vector<PendingHostMessage>> WaitForWork();

  void Handle(const PendingHostMessage& message, DispatchOutput& output);

  // Runs the work and hands on its output, even when the work breaks off; the result is false then.
  template <typename Work>
  bool Step(const Work& work);

  CDBManager& Manager;
  CEventLinkages& Linkages;

  // Held from a state change until its messages are posted, so that an end never overtakes its begin. The worker never
  // takes it.
  std::mutex StepMutex;

  std::mutex QueueMutex;  // No other lock is taken while it is held.
  std::condition_variable QueueSignal;
  std::condition_variable StoppedSignal;
  std::vector<PendingHostMessage> Queue;
  bool WaitsChanged = false;
  bool StopRequested = false;
  bool Running = false;

  hx::CWebhookManager Webhooks;  // Last, so that its threads end first: the host may post from their log lines.
};

}  // namespace quillon
