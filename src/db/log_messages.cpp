#include "db/log_messages.h"

#include <stdexcept>

#include "db/schema.h"

namespace quillon {
namespace {

void WriteOneRow(BindableSqlStatementBase& statement, const char* failure) {
  if (statement.StepAndCount() != 1) throw std::runtime_error(failure);
}

void InsertMetadataEvent(LogId eventRow, const MetadataEventRecord& record, EventStore& store) {
  if (record.Items.empty()) return;
  WriteOneRow(
      store.Statements.StatementInsertMetadataEvent.Bind(eventRow, StoredId(record.Time), StoredId(record.Milliseconds),
                                                         StoredId(PackedSourceId(record.Source))),
      "Failed to create metadata event. Continuing.");
  const LogId row = store.Connection.last_insert_rowid();
  for (const MetadataItem& item : record.Items) {
    WriteOneRow(store.Statements.StatementInsertMetadata.Bind(row, item.Key, item.Value),
                "Failed to create a metadata. Continuing.");
  }
  store.GrowthTracker.SetTableCount(MetadataEventTable, row);
}

void LogLooseMetadata(const MetadataEventRecord& record, EventStore& store) {
  if (record.Items.empty()) return;
  Savepoint rows(store.Transaction);
  InsertMetadataEvent(0, record, store);
  rows.Keep();
}

}  // namespace

void EventMsgLog::Execute(EventStore& store) {
  const bool isOpen = store.OpenLogIds.IsOpen(Action.Event.ID);
  if (Action.Begin && Action.Event.Logs() && !isOpen) {
    LogBegin(store);
  } else if (!Action.Begin && isOpen) {
    LogEnd(store);
  } else {
    LogLooseMetadata(Action.Metadata, store);
  }
}

void EventMsgLog::LogBegin(EventStore& store) const {
  const EventLinkage& event = Action.Event;
  const SourceKey& source = event.Source;
  const SourceKey& target = event.Target;
  const bool hasAction = event.Action() != ActionTypeNone;

  Savepoint rows(store.Transaction);
  WriteOneRow(store.Statements.StatementInsertLoggedSources.Bind(
                  Action.Time, StoredId(event.SourceType()), StoredId(source.id0), StoredId(source.id1),
                  StoredId(source.id2), StoredId(source.id3), hasAction, Action.Milliseconds),
              "Failed to create a log source. Continuing.");
  const LogId row = store.Connection.last_insert_rowid();
  if (hasAction) {
    WriteOneRow(store.Statements.StatementInsertLoggedActions.Bind(
                    row, StoredId(event.PreAlarm), StoredId(event.PostAlarm), StoredId(event.Action()),
                    StoredId(target.id0), StoredId(target.id1), StoredId(target.id2), StoredId(target.id3)),
                "Failed to create a log target. Continuing.");
  }
  try {
    InsertMetadataEvent(row, Action.Metadata, store);
  } catch (const std::runtime_error&) {
    // The event is worth keeping without its metadata, unless the failure took the whole transaction with it.
    if (!store.Connection.in_transaction()) throw;
  }
  rows.Keep();

  store.OpenLogIds.Open(event.ID, row);
  store.GrowthTracker.SetTableCount(LoggedSourcesTable, row);
}

void EventMsgLog::LogEnd(EventStore& store) const {
  const LogId row = store.OpenLogIds.Close(Action.Event.ID);
  Savepoint rows(store.Transaction);
  WriteOneRow(store.Statements.StatementUpdate.Bind(Action.Time, row, Action.Milliseconds),
              "Failed to close a log source. Continuing.");
  InsertMetadataEvent(row, Action.Metadata, store);
  rows.Keep();
}

void EventMsgMetadata::Execute(EventStore& store) { LogLooseMetadata(Record, store); }

}  // namespace quillon
