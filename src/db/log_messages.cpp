#include "db/log_messages.h"

#include <stdexcept>

#include "db/schema.h"

namespace quillon {
namespace {

void WriteOneRow(EventStore& store, BindableSqlStatementBase& statement, const char* failure) {
  if (!store.Transaction.EnsureTransaction() || statement.StepAndCount() != 1) throw std::runtime_error(failure);
}

// What becomes of a metadata event when one of its pairs cannot be written.
enum class IfIncomplete { Keep, Undo };

void InsertMetadataEvent(LogId eventRow, const MetadataEventRecord& record, IfIncomplete ifIncomplete,
                         EventStore& store) {
  if (record.Items.empty()) return;
  StatementSet& statements = store.Statements;
  WriteOneRow(
      store,
      statements.StatementInsertMetadataEvent.Bind(eventRow, StoredId(record.Time), StoredId(record.Milliseconds),
                                                   StoredId(PackedSourceId(record.Source))),
      "Failed to create metadata event. Continuing.");
  const LogId row = store.Connection.last_insert_rowid();
  for (const MetadataItem& item : record.Items) {
    if (statements.StatementInsertMetadata.Bind(row, item.Key, item.Value).StepAndCount() == 1) continue;
    if (ifIncomplete == IfIncomplete::Undo) {
      statements.StatementUndoMetadata.Bind(row).StepAndCount();
      statements.StatementUndoMetadataEvent.Bind(row).StepAndCount();
    }
    throw std::runtime_error("Failed to create a metadata. Continuing.");
  }
  store.GrowthTracker.SetTableCount(MetadataEventTable, row);
}

void InsertAction(LogId row, const EventLinkage& event, StatementSet& statements) {
  const SourceKey& target = event.Target;
  statements.StatementInsertLoggedActions.Bind(row, StoredId(event.PreAlarm), StoredId(event.PostAlarm),
                                               StoredId(event.Action()), StoredId(target.id0), StoredId(target.id1),
                                               StoredId(target.id2), StoredId(target.id3));
  if (statements.StatementInsertLoggedActions.StepAndCount() == 1) return;
  statements.StatementUndoSource.Bind(row).StepAndCount();
  throw std::runtime_error("Failed to create a log target. Continuing.");
}

}  // namespace

void EventMsgLog::Execute(EventStore& store) {
  const bool isOpen = store.OpenLogIds.IsOpen(Action.Event.ID);
  if (Action.Begin && Action.Event.Logs() && !isOpen) {
    LogBegin(store);
  } else if (!Action.Begin && isOpen) {
    LogEnd(store);
  } else {
    InsertMetadataEvent(0, Action.Metadata, IfIncomplete::Undo, store);
  }
}

void EventMsgLog::LogBegin(EventStore& store) const {
  const EventLinkage& event = Action.Event;
  const SourceKey& source = event.Source;
  const bool hasAction = event.Action() != ActionTypeNone;

  WriteOneRow(store,
              store.Statements.StatementInsertLoggedSources.Bind(
                  Action.Time, StoredId(event.SourceType()), StoredId(source.id0), StoredId(source.id1),
                  StoredId(source.id2), StoredId(source.id3), hasAction, Action.Milliseconds),
              "Failed to create a log source. Continuing.");
  const LogId row = store.Connection.last_insert_rowid();
  if (hasAction) InsertAction(row, event, store.Statements);
  try {
    InsertMetadataEvent(row, Action.Metadata, IfIncomplete::Keep, store);
  } catch (const std::runtime_error&) {
    // The event is worth keeping without its metadata, unless the failure took the whole transaction with it.
    if (!store.Connection.in_transaction()) throw;
  }

  store.OpenLogIds.Open(event.ID, row);
  store.GrowthTracker.SetTableCount(LoggedSourcesTable, row);
}

void EventMsgLog::LogEnd(EventStore& store) const {
  const LogId row = store.OpenLogIds.Close(Action.Event.ID);
  WriteOneRow(store, store.Statements.StatementUpdate.Bind(Action.Time, row, Action.Milliseconds),
              "Failed to close a log source. Continuing.");
  InsertMetadataEvent(row, Action.Metadata, IfIncomplete::Undo, store);
}

void EventMsgMetadata::Execute(EventStore& store) { InsertMetadataEvent(0, Record, IfIncomplete::Undo, store); }

}  // namespace quillon
