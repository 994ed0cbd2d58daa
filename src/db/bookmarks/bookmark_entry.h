#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "db/bookmarks/bookmark_parser.h"
#include "records/source_key.h"

namespace quillon {

struct BookmarkEntry {
  std::string Name;
  std::string CaseID;
  BookmarkScope Scope;
  std::vector<SourceKey> SourceKeys;  // What the resources stood for when the bookmark last changed.
  std::uint64_t SizeBytes = 0;        // as last computed
  std::uint64_t Version = 0;          // of the set, when the bookmark last changed
};

// By bookmark ID.
using BookmarkMap = std::map<std::string, BookmarkEntry>;

// Tells the host the size of every bookmark, case by case.
void ReportBookmarkSizes(const BookmarkMap& bookmarks);

}  // namespace quillon
