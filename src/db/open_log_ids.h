#pragma once

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "db/bindable_statement.h"

namespace quillon {

// For each event that has begun and not ended, the row that is to receive its end time.
class OpenLogIdTable {
 public:
  bool IsOpen(std::uint32_t eventId) const { return Rows.contains(eventId); }

  // The row was inserted in the transaction that is open now.
  void Open(std::uint32_t eventId, LogId row) {
    if (!FirstUncommitted) FirstUncommitted = row;
    Rows[eventId] = row;
  }

  // Forgets the row of an open event and returns it.
  LogId Close(std::uint32_t eventId) { return Rows.extract(eventId).mapped(); }

  void OnCommit() { FirstUncommitted.reset(); }

  // The numbers of rows that were rolled back will be given out again, to other events. An event whose end was rolled
  // back stays closed: its row is better left without an end than given that of a later occurrence.
  void OnRollback() {
    if (FirstUncommitted) std::erase_if(Rows, [this](const auto& entry) { return entry.second >= *FirstUncommitted; });
    FirstUncommitted.reset();
  }

 private:
  std::unordered_map<std::uint32_t, LogId> Rows;
  std::optional<LogId> FirstUncommitted;
};

}  // namespace quillon
