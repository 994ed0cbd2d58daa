#include "db/retention/sliced_deletion.h"

#include <algorithm>
#include <cinttypes>
#include <limits>
#include <stdexcept>

#include "host/host_link.h"

namespace quillon {
namespace {

constexpr std::int64_t SliceRows = 5000;
constexpr std::int64_t EndOfTable = std::numeric_limits<std::int64_t>::max();

std::int64_t Run(BindableSqlStatementBase& statement, const StatementSet& statements) {
  const std::optional<std::int64_t> count = statement.StepAndCount();
  if (!count) throw std::runtime_error(statements.Connection.errmsg());
  return *count;
}

// The row that the query finds, or else the end of the table.
std::int64_t FindRow(BindableSqlStatementBase& query, const StatementSet& statements) {
  const std::int64_t row = Run(query, statements);
  return row != 0 ? row : EndOfTable;
}

}  // namespace

void SlicedDeletion::DeleteSlice(StatementSet& statements) {
  if (Reached.Sources != Last.Sources) DeleteEvents(statements);
  if (Reached.Metadata != Last.Metadata) DeleteMetadata(statements);
}

void SlicedDeletion::LogTotals() const {
  if (Last.Sources != 0) {
    HostLog(LogProgress, "Purged %" PRId64 " expired event logs (%" PRId64 " corresponding targets).", Events, Actions);
  }
  if (Last.Metadata != 0) {
    HostLog(LogProgress, "Purged %" PRId64 " expired metadata events (%" PRId64 " data entries).", MetadataEvents,
            Pairs);
  }
}

void SlicedDeletion::DeleteEvents(StatementSet& statements) {
  const LogId from = Reached.Sources;
  const LogId to =
      std::min(Last.Sources, FindRow(statements.StatementSelectForSlice.Bind(from, SliceRows - 1), statements));
  Events += Run(statements.StatementDeleteSources.Bind(from, to, CutOff), statements);
  Reached.Sources = to;

  // The actions have no index, but are logged in the order of their events, so a slice reads only its own stretch. The
  // last reads the whole table, for any that stand out of order.
  const bool isLast = to == Last.Sources;
  const std::int64_t firstRow = isLast ? 0 : NextActionRow;
  NextActionRow =
      isLast ? EndOfTable : FindRow(statements.StatementSelectActionsForSlice.Bind(firstRow, to), statements);
  Actions += Run(statements.StatementDeleteActions.Bind(firstRow, NextActionRow, to), statements);
}

void SlicedDeletion::DeleteMetadata(StatementSet& statements) {
  const LogId from = Reached.Metadata;
  const LogId to = std::min(Last.Metadata,
                            FindRow(statements.StatementSelectMetadataForSlice.Bind(from, SliceRows - 1), statements));
  MetadataEvents += Run(statements.StatementDeleteMetadataEvents.Bind(from, to, CutOff), statements);
  Pairs += Run(statements.StatementDeleteMetadata.Bind(from, to), statements);
  Reached.Metadata = to;
}

}  // namespace quillon
