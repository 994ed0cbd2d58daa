#pragma once

#include <cstdint>
#include <optional>

#include "db/statement_set.h"

namespace quillon {

// A LogID in each of the two numbered tables.
struct Bounds {
  LogId Sources = 0;
  LogId Metadata = 0;

  bool Any() const { return Sources != 0 || Metadata != 0; }
  bool operator==(const Bounds&) const = default;
};

// Deletes the unprotected rows up to the bounds, a few thousand at a time, so that no transaction needs much room on
// the disk. A rollback does not undo its progress, so each slice is run on a copy that counts once it is committed.
class SlicedDeletion {
 public:
  // A bound of 0 leaves its table alone. With a cut-off, only rows at or before that time go.
  SlicedDeletion(Bounds bounds, std::optional<std::int64_t> cutOff) : Last(bounds), CutOff(cutOff) {}

  bool IsDone() const { return Reached == Last; }
  bool DeletedAny() const { return Events + MetadataEvents > 0; }

  // Runs inside the caller's transaction. Throws std::runtime_error when a statement fails.
  void DeleteSlice(StatementSet& statements);

  void LogTotals() const;

 private:
  void DeleteEvents(StatementSet& statements);
  void DeleteMetadata(StatementSet& statements);

  Bounds Last;
  std::optional<std::int64_t> CutOff;
  Bounds Reached;
  std::int64_t NextActionRow = 0;

  std::int64_t Events = 0;
  std::int64_t Actions = 0;
  std::int64_t MetadataEvents = 0;
  std::int64_t Pairs = 0;
};

}  // namespace quillon
