#include "db/bookmarks/bookmark_update.h"

namespace quillon {

void EventMsgBmUpdate::Execute(EventStore& store) {
  store.Transaction.FinishTransaction();  // Only rows that are there to stay are counted.
  BookmarkMap bookmarks = BookmarkEvents.BeginUpdate();
  for (auto& [bookmarkId, entry] : bookmarks) {
    if (store.Closing) return;
    entry.SizeBytes = QueryBookmarkedEvents(entry, store.Connection).SizeBytes;
    entry.SizeBytes += QueryBookmarkedMetadata(entry, store.Connection).SizeBytes;
  }
  // Stored first: a host that answers the report by moving a bookmark must be told these sizes again, not older ones.
  BookmarkEvents.StoreSizes(bookmarks);
  ReportBookmarkSizes(bookmarks);
}

}  // namespace quillon
