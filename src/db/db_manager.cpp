/*
 * Runs the event database on a single worker thread, fed by a bounded queue to which other threads
 * post. WorkerMain claims the role, opens the database, wakes those waiting in IsOpen, and
 * executes messages until Close posts the quit message. Messages that are pending together share a
 * transaction, which Run commits before it waits again. Purges and bookmark sizes are worked out
 * on the worker, while a search runs on the thread that asks for it. Opened, Closing and
 * TruncationDue are atomic because several threads use them.
 */
#include "db/db_manager.h"

#include <utility>

#include "db/bookmarks/bookmark_update.h"
#include "db/database_file.h"
#include "db/log_messages.h"
#include "db/search/search.h"
#include "host/host_link.h"

namespace quillon {
namespace {

constexpr std::size_t QueueLimit = 5000;

// How many queued messages may join the transaction of the one that the worker waited for.
constexpr int BatchLimit = 6000;

}  // namespace

CDBManager::CDBManager(hx::CEventsHelper& eventsHelper) : msgqueue(QueueLimit), EventsHelper(eventsHelper) {}

bool CDBManager::WorkerMain() {
  if (!BecomeWorker()) return false;
  bool succeeded = false;
  RunGuarded("the database worker", [&] { succeeded = OpenAndRun(); });
  LeaveAsWorker();
  return succeeded;
}

void CDBManager::StopExpectingWorker() {
  // Claims the role and gives it up at once, which closes the queue and releases both triggers.
  // With a worker already there the claim fails, and nothing happens.
  if (BecomeWorker()) LeaveAsWorker();
}

bool CDBManager::IsOpen() const {
  // The host may call back from one of the worker's own log lines.
  if (!IsWorkerThread()) OpenTrigger.wait();
  return Opened;
}

void CDBManager::OnOpen(DispatchOutput& output) {
  // Declared here so that the copied cases stay alive until ApplyCases has read them.
  XMLDocument storedCases;
  OnCasesApplied(BookmarkEvents.ApplyCases(Linkages.CopyCases(storedCases)));
  Linkages.UpdateGroupsAndTimers(output);
}

void CDBManager::Close() {
  BeginClosing();
  // The quit message queues behind everything posted earlier, so that is handled first. If the
  // database never opened, no loop is there to read it.
  if (IsOpen()) post(std::make_unique<pt::message>(pt::message::quit_id));
  WorkerLeft.wait();
  // Only now, because the worker reads the linkage settings until it leaves.
  Linkages.Clear();
}

void CDBManager::PostLogMessages(std::vector<PendingAction> actions) {
  for (PendingAction& action : actions) post(std::make_unique<EventMsgLog>(std::move(action)));
}

void CDBManager::PostMetadataMessages(std::vector<MetadataEventRecord> records) {
  for (MetadataEventRecord& record : records) post(std::make_unique<EventMsgMetadata>(std::move(record)));
}

void CDBManager::HandleConfigUpdate(std::string_view text) {
  XMLDocument document;
  const XMLElement* root = XmlParseRoot(document, text);
  if (root == nullptr) return;
  ApplyCasesDelta(*root);

  // Must be read before the delta is applied, which may replace it.
  const std::uint32_t previousAge = Linkages.GetSettings().Retention().MaximumLogAge;
  DispatchOutput output;
  // Events that have changed are logged even if the host could not be told.
  RunGuarded("a configuration update", [&] { Linkages.ApplyDelta(*root, output); });
  PostLogMessages(std::move(output.PendingActions));

  // Cutting the age from 30 to 7, say, makes rows overdue at once, so a purge is posted without
  // waiting for the daily one.
  if (Linkages.GetSettings().Retention().MaximumLogAge < previousAge) {
    DailyPurge.Restart();
    post(NewPurge(/*vacuum=*/true));
  }
}

void CDBManager::ProcessSearchRequest(std::uint64_t requester, std::string_view text) {
  if (Closing || text.empty()) return;
  // Called back from one of its own messages, the worker must not wait for room in its own queue.
  if (!RunSearch(DatabasePath, requester, text) || IsWorkerThread()) return;
  // Posted rather than run here, because only the worker may write.
  if (IsPurgeDue()) post(NewPurge(/*vacuum=*/false));
  if (TruncationDue) post(std::make_unique<pt::message>(MessageWake));  // This search may have been in its way.
}

bool CDBManager::BecomeWorker() {
  std::thread::id nobody;
  // Succeeds only while no thread is recorded. The ID is never cleared, so the role is given out
  // once in the manager's life.
  return WorkerThread.compare_exchange_strong(nobody, std::this_thread::get_id());
}

// However the work ended, nobody may be left waiting.
void CDBManager::LeaveAsWorker() {
  Closing = true;
  close();
  // The store goes before the connection that its statements were prepared on. Opened is cleared
  // before the trigger is posted, so whoever wakes finds the database closed.
  Store.reset();
  Connection.close();
  Opened = false;
  OpenTrigger.post();
  WorkerLeft.post();  // The manager may be gone after this.
}

bool CDBManager::OpenAndRun() {
  DatabasePath = ResolveDatabasePath(Linkages.GetSettings().GetDatabaseName());
  if (!OpenDatabase(DatabasePath, EventsHelper, Closing, Connection, GrowthTracker)) return false;
  if (!PrepareStatements()) return false;
  // Set before the trigger is posted, or a thread that wakes at once could still read false.
  Opened = true;
  OpenTrigger.post();

  RunGuarded("sending the configuration", [this] { Linkages.SendConfiguration(); });
  Run();

  if (Connection.exec("PRAGMA wal_checkpoint;") == SQLITE_OK) return true;
  HostLog(LogWarning, "Failed to checkpoint wal - %s", Connection.errmsg().c_str());
  return false;
}

bool CDBManager::PrepareStatements() try {
  Store.emplace(Connection, GrowthTracker, static_cast<const msgqueue&>(*this), Closing, TruncationDue);
  return true;
} catch (const std::exception&) {
  HostLog(LogError, "Failed database operation: prepare sql statements for binding. Database engine error");
  return false;
}

void CDBManager::Run() {
  while (!quit()) {
    // Waits for one message; the loop below then takes only what is already pending. A transaction
    // thus spans at most 6001 messages, and a quiet queue commits at once.
    processone();
    int joined = 0;
    while (joined < BatchLimit && process_pending()) ++joined;
    Store->Transaction.FinishTransaction();
    // Must follow the commit, as SQLite refuses a checkpoint inside the connection's own write
    // transaction. If a reader is in the way, the flag stays set and the next round tries again.
    if (TruncationDue) TruncationDue = Connection.checkpoint(SQLITE_CHECKPOINT_TRUNCATE) != SQLITE_OK;
  }
}

void CDBManager::msghandler(pt::message& received) {
  auto* message = dynamic_cast<IQuillonMessage*>(&received);
  // Plain messages land here, such as quit and the wake-up, whose whole effect is to make Run go
  // round once more.
  if (message == nullptr) return defhandler(received);

  const bool writesLog = received.id == MessageLog || received.id == MessageMetadata;
  try {
    // Once closing has begun, log and metadata messages are still written and the others are
    // dropped.
    if (writesLog || !Closing) message->Execute(*Store);
    // Run directly, since the worker could block on its own full queue. A purge message is left
    // out, so that one purge does not lead straight into another.
    if (received.id != MessagePurge && IsPurgeDue()) NewPurge(/*vacuum=*/false)->Execute(*Store);
    // Until the cases have arrived, a purge could delete rows that a bookmark still covers.
    if (BookmarkEvents.HasReceivedCases()) DailyPurge.Enable();
  } catch (const std::exception& error) {
    if (!writesLog || !Store->Transaction.IsFailingQuietly()) HostLog(LogError, "Error: %s", error.what());
  } catch (...) {
    HostLog(LogError, "Unknown Database engine error");
  }
  Store->Transaction.NoteIfDropped();
}

void CDBManager::OnCasesApplied(bool sizesChanged) {
  // Goes ahead of the waiting messages. The daily purge is not enabled here in this case;
  // msghandler does that after a message has run.
  if (sizesChanged) return posturgent(std::make_unique<EventMsgBmUpdate>(BookmarkEvents));
  DailyPurge.Enable();
  BookmarkEvents.ReportIfDue();
}

// The host sends its cases whole, never as a delta.
void CDBManager::ApplyCasesDelta(const XMLElement& root) {
  const XMLElement* cases = root.FirstChildElement("Cases");
  if (cases == nullptr || IntAttribute(root, "Delta") != 0) return;
  OnCasesApplied(BookmarkEvents.SaveAndApplyCases(*cases));
}

bool CDBManager::IsPurgeDue() {
  // ClaimIfDue must come last, because it uses up the day's claim. Asked earlier, it would spend
  // the claim even when closing or an age of 0 rules out a purge.
  return !Closing && Linkages.GetSettings().Retention().MaximumLogAge != 0 && DailyPurge.ClaimIfDue();
}

std::unique_ptr<EventMsgPurge> CDBManager::NewPurge(bool vacuum) const {
  return std::make_unique<EventMsgPurge>(PurgeOrder{Linkages.GetSettings().Retention(), DatabasePath, vacuum},
                                         BookmarkEvents, EventsHelper);
}

}  // namespace quillon
