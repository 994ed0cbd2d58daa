#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "db/bookmarks/bookmark_events.h"
#include "db/event_store.h"
#include "db/queue/msgqueue.h"
#include "db/queue/trigger.h"
#include "db/retention/purge.h"
#include "db/retention/purge_schedule.h"
#include "linkage/event_linkages.h"

namespace quillon {

// Owns the linkage configuration, the bookmarks and the event database. One thread, the worker, does all the writing;
// the others post messages to it. A post waits while 5000 are pending, and is dropped once the worker has left.
class CDBManager : private pt::msgqueue {
 public:
  // Loads the configuration. The helper must outlive the manager, and the manager its worker.
  explicit CDBManager(hx::CEventsHelper& eventsHelper);

  CEventLinkages& GetLinkages() { return Linkages; }

  // Makes the calling thread the worker: opens the database and writes to it until Close. False when the database
  // could not be opened or left in order, and for every caller but the first.
  bool WorkerMain();

  // If no thread has become the worker, none will now, and nobody waits for one any longer. Any thread.
  void StopExpectingWorker();

  // Waits until the worker has tried to open the database. Any thread.
  bool IsOpen() const;

  // Applies the stored cases and evaluates the source groups. The caller posts the output. Not at the same time as a
  // configuration update.
  void OnOpen(DispatchOutput& output);

  // From now on no search or purge starts, a purge under way ends early, and the worker stops waiting for locks, so
  // nobody waits long for room in its queue. Logging goes on. Any thread.
  void BeginClosing() { Closing = true; }

  // Returns when everything posted so far is committed and the worker has left. The pump must have stopped.
  void Close();

  // One thread at a time, so that begins and ends are logged in the order in which they happened.
  void PostLogMessages(std::vector<PendingAction> actions);
  void PostMetadataMessages(std::vector<MetadataEventRecord> records);
  void HandleConfigUpdate(std::string_view text);

  // Answers on the calling thread. Any thread, once the database is open.
  void ProcessSearchRequest(std::uint64_t requester, std::string_view text);

 private:
  bool BecomeWorker();
  bool IsWorkerThread() const { return WorkerThread.load() == std::this_thread::get_id(); }

  // The worker's thread.
  void LeaveAsWorker();
  bool OpenAndRun();
  bool PrepareStatements();
  void Run();
  void msghandler(pt::message& received) override;

  void OnCasesApplied(bool sizesChanged);
  void ApplyCasesDelta(const XMLElement& root);

  // True for one caller in a day, who must then purge.
  bool IsPurgeDue();
  std::unique_ptr<EventMsgPurge> NewPurge(bool vacuum) const;

  hx::CEventsHelper& EventsHelper;
  CEventLinkages Linkages{EventsHelper};
  hx::cases::CBookmarkEvents BookmarkEvents{Linkages};
  PurgeSchedule DailyPurge{EventsHelper};

  std::atomic<std::thread::id> WorkerThread;
  std::atomic<bool> Opened = false;
  std::atomic<bool> Closing = false;
  std::atomic<bool> TruncationDue = false;
  pt::trigger OpenTrigger;
  pt::trigger WorkerLeft;
  std::string DatabasePath;  // set before OpenTrigger is posted, and never again

  // The worker's alone.
  database_connection Connection;
  DbGrowthTracker GrowthTracker;
  std::optional<EventStore> Store;
};

}  // namespace quillon
