#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "records/event_linkage.h"
#include "records/source_group.h"

namespace quillon {

// The report of what is on: all events, then all groups. It goes out after every change and holds nothing but numbers,
// so it is written straight as text; building a tree for it would cost more than the rest of an alarm.
class StateDocument {
 public:
  explicit StateDocument(std::size_t expectedEvents);

  void Add(const EventLinkage& event);
  void Add(const SourceGroup& group);

  std::string Finish() &&;

 private:
  void BeginChild();
  void Append(std::string_view before, std::uint32_t number);

  std::string Text;
  bool HasChildren = false;
};

}  // namespace quillon
