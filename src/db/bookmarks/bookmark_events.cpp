/*
 * Keeps the set of bookmarks in step with the case documents and tracks what their sizes and
 * reports still need. Both ways of applying cases end in Apply, where the parser hands records to
 * OnBookmark and Prune drops the bookmarks that were not named. Sizes are computed outside the
 * lock: BeginUpdate hands out a copy, and StoreSizes takes the results back unless the set has
 * changed meanwhile. One mutex guards all of this, and the private helpers expect it to be held.
 */
#include "db/bookmarks/bookmark_events.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace hx::cases {

using quillon::BookmarkMap;
using quillon::SourceKey;

namespace {

// The source whose logged rows a resource stands for, if any.
std::optional<SourceKey> KeyOf(const quillon::BookmarkResource& resource, quillon::CEventLinkages& linkages) {
  const auto id = [](std::int32_t value) { return static_cast<std::uint32_t>(value); };
  if (const auto* event = std::get_if<quillon::EventSource>(&resource)) {
    return linkages.GetEventSourceKey(id(event->EventId));
  }
  if (const auto* input = std::get_if<quillon::AccessInput>(&resource)) {
    return SourceKey{id(input->AccessDevicesId), id(input->DeviceNumber), id(input->InputId)};
  }
  if (const auto* rule = std::get_if<quillon::AnalyticsRule>(&resource)) {
    return SourceKey{id(rule->AnalyticsId), id(rule->DeviceNumber), id(rule->InputNumber), id(rule->RuleId)};
  }
  return std::nullopt;
}

}  // namespace

bool CBookmarkEvents::ApplyCases(const quillon::XMLElement* cases) {
  const std::scoped_lock lock(Mutex);
  return Apply(cases);
}

bool CBookmarkEvents::SaveAndApplyCases(const quillon::XMLElement& cases) {
  const std::scoped_lock lock(Mutex);
  // The linkages get the new cases first, under the same lock, so no other thread can apply cases
  // between the two steps.
  Linkages.ReplaceCases(cases);
  return Apply(&cases);
}

void CBookmarkEvents::ReportIfDue() {
  const std::scoped_lock lock(Mutex);
  if (std::exchange(ReportDue, false) && !Bookmarks.empty()) ReportBookmarkSizes(Bookmarks);
}

BookmarkMap CBookmarkEvents::ChangedSince(std::uint64_t version) const {
  const std::scoped_lock lock(Mutex);
  BookmarkMap changed;
  std::ranges::copy_if(Bookmarks, std::inserter(changed, changed.end()),
                       [&](const auto& bookmark) { return bookmark.second.Version > version; });
  return changed;
}

BookmarkMap CBookmarkEvents::BeginUpdate() {
  const std::scoped_lock lock(Mutex);
  Changed = false;
  ReportDue = false;
  return Bookmarks;
}

void CBookmarkEvents::StoreSizes(const BookmarkMap& computed) {
  const std::scoped_lock lock(Mutex);
  // A change since BeginUpdate makes the computed sizes out of date, so all are dropped.
  if (Changed) return;
  for (const auto& [id, entry] : computed) {
    if (const auto stored = Bookmarks.find(id); stored != Bookmarks.end()) stored->second.SizeBytes = entry.SizeBytes;
  }
}

bool CBookmarkEvents::Apply(const quillon::XMLElement* cases) {
  // Null leaves the bookmarks as they are, whereas an element without cases removes them all.
  if (cases != nullptr) {
    SeenIds.clear();
    for (const quillon::XMLElement& element : quillon::XmlChildren(*cases, "Case")) {
      if (const char* id = element.Attribute("ID")) ParseBookmarks(element, id, quillon::BookmarkGroupEvents, *this);
    }
    Prune();
  }
  // Version leaves 0 on the first call, even if that brought no bookmarks.
  if (Version == 0) ++Version;
  return Changed;
}

void CBookmarkEvents::OnBookmark(const quillon::BookmarkRecord& record) {
  const std::string& id = *SeenIds.emplace(record.ID).first;
  if (record.Deleted) {
    if (const auto stored = Bookmarks.find(id); stored != Bookmarks.end()) Remove(stored);
    return;
  }

  const auto [position, isNew] = Bookmarks.try_emplace(id);
  quillon::BookmarkEntry& entry = position->second;
  if (isNew || BookmarkChanged(entry.Scope, record.Scope)) {
    // Must run before the scope is replaced, as it needs both. A bookmark that had no resources
    // and still has none does not affect the sizes.
    Changed |= !entry.Scope.Resources.empty() || !record.Scope.Resources.empty();
    entry.Version = ++Version;
    entry.Scope = record.Scope;
    entry.SourceKeys.clear();
    for (const quillon::BookmarkResource& resource : record.Scope.Resources) {
      // Resources without a source key are skipped, so there can be fewer keys than resources.
      if (auto key = KeyOf(resource, Linkages)) entry.SourceKeys.push_back(std::move(*key));
    }
  } else {
    // A move to another case keeps the size but alters the grouping in the report. The old CaseID
    // is still needed here, so it is overwritten only below.
    ReportDue |= entry.CaseID != record.CaseID;
  }
  entry.Name = record.Name;
  entry.CaseID = record.CaseID;
}

void CBookmarkEvents::Prune() {
  for (auto entry = Bookmarks.begin(); entry != Bookmarks.end();) {
    // Remove returns the iterator after the erased entry, since the erased one can no longer be
    // advanced.
    entry = SeenIds.contains(entry->first) ? std::next(entry) : Remove(entry);
  }
}

BookmarkMap::iterator CBookmarkEvents::Remove(BookmarkMap::iterator entry) {
  Changed |= !entry->second.Scope.Resources.empty();
  return Bookmarks.erase(entry);
}

}  // namespace hx::cases
