#pragma once

#include <atomic>
#include <mutex>
#include <set>
#include <string>

#include "db/bookmarks/bookmark_entry.h"
#include "linkage/event_linkages.h"

namespace hx::cases {

// The bookmarks of the configured cases. Any thread. Its lock is taken before the linkage configuration's.
class CBookmarkEvents : private BookmarkResources {
 public:
  // The configuration says which source an event has. It must outlive the set.
  explicit CBookmarkEvents(quillon::CEventLinkages& linkages) : Linkages(linkages) {}

  // Replaces the set with the bookmarks of a Cases element; null leaves it as it is. True when sizes must be computed.
  bool ApplyCases(const quillon::XMLElement* cases);

  // The same for new cases. They are saved first, so that a crash cannot take back a bookmark whose size the host has
  // been told, and under the same lock, so that no purge commits between the two.
  bool SaveAndApplyCases(const quillon::XMLElement& cases);

  // Until the first ApplyCases an empty set does not mean that nothing is bookmarked.
  bool HasReceivedCases() const { return Version != 0; }

  // Rises with the first ApplyCases, and with each bookmark that is new or changed.
  std::uint64_t CasesVersion() const { return Version; }

  // Runs the work unless the set has left that version, and lets no cases in meanwhile. The pump may wait for it.
  template <typename Work>
  bool RunIfStillAt(std::uint64_t version, const Work& work) const {
    const std::scoped_lock lock(Mutex);
    if (version != Version) return false;
    work();
    return true;
  }

  // Sends the stored sizes if a bookmark has moved to another case since the last report.
  void ReportIfDue();

  // The bookmarks that are new or changed since that version; since 0, all of them.
  quillon::BookmarkMap ChangedSince(std::uint64_t version) const;

  // A snapshot for a caller who will compute and report the sizes, and then hand them back.
  quillon::BookmarkMap BeginUpdate();

  // Sizes that a change has overtaken are dropped: that change has asked for an update of its own.
  void StoreSizes(const quillon::BookmarkMap& computed);

 private:
  bool Apply(const quillon::XMLElement* cases);
  void OnBookmark(const quillon::BookmarkRecord& record) override;
  void Prune();
  quillon::BookmarkMap::iterator Remove(quillon::BookmarkMap::iterator entry);

  quillon::CEventLinkages& Linkages;
  std::atomic<std::uint64_t> Version = 0;

  mutable std::mutex Mutex;
  quillon::BookmarkMap Bookmarks;
  std::set<std::string> SeenIds;  // in the Cases element being applied
  bool Changed = false;
  bool ReportDue = false;
};

}  // namespace hx::cases
