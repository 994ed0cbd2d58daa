// The chains that name a source or a target in the configuration and in search replies. ParseAlarmSources and
// ParseActionTargets read them back. The elements belong to the document and have no parent yet.
#pragma once

#include "records/event_linkage.h"
#include "xml/xml_helpers.h"

namespace quillon {

// The outermost element of the source's chain; null for a type that has none.
XMLElement* SourceXml(const SourceKey& key, EventSourceType type, XMLDocument& document);

// An Action element that holds the target's chain; null for a type that has none.
XMLElement* ActionXml(const SourceKey& key, ActionType type, XMLDocument& document);

}  // namespace quillon
