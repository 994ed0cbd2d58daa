/*
 * Builds one document with the bookmarks grouped under their cases and sends it to the host.
 */
#include "db/bookmarks/bookmark_entry.h"

#include "host/host_link.h"

namespace quillon {

void ReportBookmarkSizes(const BookmarkMap& bookmarks) {
  constexpr std::uint64_t Kilobyte = 1024;

  XMLDocument document;
  XMLElement& cases = XmlAppendChild(XmlNewRoot(document), "Cases");
  cases.SetAttribute("ID", QuillonModuleId);
  for (const auto& [id, entry] : bookmarks) {
    XMLElement& owner = XmlFindOrCreateChildByAttr(cases, "Case", "ID", entry.CaseID.c_str());
    XMLElement& bookmark = XmlAppendChild(owner, "Bookmark");
    bookmark.SetAttribute("ID", id.c_str());
    // Rounds up, so 1 byte and 1,024 bytes both give 1, 1,025 give 2, and 0 stays 0.
    bookmark.SetAttribute("SizeKB", (entry.SizeBytes + Kilobyte - 1) / Kilobyte);
  }
  SendXmlDocument(document, HostTargetStatus);
}

}  // namespace quillon
