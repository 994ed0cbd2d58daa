/*
 * Builds the XML answer to a search and sends it in parts. The constructor copies the request's
 * root and empties its Events element, which AddSource then fills source by source. A full part is
 * sent from within AddSource, and the same document is emptied and used again. Finish must come
 * last: it marks the part as the final one and sends it even when it has no results.
 */
#include "db/search/search_reply.h"

#include "host/host_link.h"
#include "linkage/documents/chain_builders.h"

namespace quillon {
namespace {

constexpr int MaxResultsPerPart = 4000;

void AppendResult(const SearchResult& result, XMLElement& parent) {
  XMLElement& element = XmlAppendChild(parent, "Result");
  element.SetAttribute("BeginTime", result.BeginTime);
  element.SetAttribute("BeginMilliseconds", result.BeginMilliseconds);
  element.SetAttribute("EndTime", result.EndTime);
  element.SetAttribute("EndMilliseconds", result.EndMilliseconds);
  for (const auto& [id, metadata] : result.MetadataEvents) {
    // A metadata event with three items gives three elements that repeat its time.
    for (const MetadataItem& item : metadata.Items) {
      XMLElement& pair = XmlAppendChild(element, "EventMetadata");
      pair.SetAttribute("Timestamp", static_cast<std::int32_t>(metadata.Time));
      pair.SetAttribute("Milliseconds", static_cast<std::int32_t>(metadata.Milliseconds));
      pair.SetAttribute("Key", item.Key.c_str());
      pair.SetAttribute("Value", item.Value.c_str());
    }
  }
}

}  // namespace

SearchReply::SearchReply(const XMLElement& requestRoot, std::uint64_t requester) : Requester(requester) {
  Document.InsertEndChild(Document.NewDeclaration());
  XMLElement* root = XmlDeepCloneElement(requestRoot, Document);
  Document.InsertEndChild(root);
  XmlKeepChildrenWithPrefix(*root, "Events");
  // The pointer stays valid from part to part, because only the children of Events are deleted.
  Events = root->FirstChildElement("Events");
  Events->DeleteChildren();
  Events->SetAttribute("Last", 0);
}

void SearchReply::AddSource(const AlarmSourceRecord& source, const SearchResults& results) {
  XMLElement* innermost = &AppendChain(source);
  for (const auto& [id, result] : results) {
    // The count runs on across sources and is tested before appending. Exactly 4000 results
    // therefore wait for Finish, and the 4001st sends them and opens a new part.
    if (ResultsInPart == MaxResultsPerPart) {
      SendXmlReply(Document, Requester);
      Events->DeleteChildren();
      // The old chain was deleted with the part, so the pointer must be renewed, and the remaining
      // results need their source around them again.
      innermost = &AppendChain(source);
      ResultsInPart = 0;
    }
    AppendResult(result, *innermost);
    ++ResultsInPart;
  }
}

void SearchReply::Finish() {
  Events->SetAttribute("Last", 1);
  SendXmlReply(Document, Requester);
}

// Returns the innermost element. Every source that can be read has a chain.
XMLElement& SearchReply::AppendChain(const AlarmSourceRecord& source) {
  XMLElement* element = SourceXml(source.Source, source.SourceType, Document);
  Events->InsertEndChild(element);
  while (XMLElement* child = element->FirstChildElement()) element = child;
  return *element;
}

}  // namespace quillon
