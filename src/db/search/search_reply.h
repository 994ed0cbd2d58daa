#pragma once

#include <cstdint>

#include "db/search/search_queries.h"
#include "xml/xml_helpers.h"

namespace quillon {

// The answer to one search: the request's root with the results inside the chains of their sources. It goes out in
// parts of at most 4000 results.
class SearchReply {
 public:
  // The root must have an Events child.
  SearchReply(const XMLElement& requestRoot, std::uint64_t requester);

  // A source without results is listed all the same.
  void AddSource(const AlarmSourceRecord& source, const SearchResults& results);

  // Sends the last part.
  void Finish();

 private:
  XMLElement& AppendChain(const AlarmSourceRecord& source);

  std::uint64_t Requester;
  XMLDocument Document;
  XMLElement* Events = nullptr;
  int ResultsInPart = 0;
};

}  // namespace quillon
