// What the linkage engine hands on to the database and to webhook delivery.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/alarm_source.h"
#include "records/event_linkage.h"

namespace quillon {

// One state change of an event that logs.
struct PendingAction {
  EventLinkage Event;
  std::int64_t Time = 0;
  std::uint16_t Milliseconds = 0;
  bool Begin = false;  // The event turned on; otherwise it ended.
  MetadataEventRecord Metadata;
};

// One state change of an event whose action is a webhook.
struct WebhookEvent {
  std::string TargetId;
  std::string RouteId;
  SourceKey Source;
  bool Alarmed = false;
  EventSourceType SourceType = SourceTypeNone;
  std::uint32_t Time = 0;
  std::uint16_t Milliseconds = 0;
  std::uint32_t EventId = 0;
};

// The outcome of one document or one wake of the pump.
struct DispatchOutput {
  std::vector<PendingAction> PendingActions;
  std::vector<MetadataEventRecord> MetadataEvents;  // the metadata that no pending action carries
  std::vector<WebhookEvent> WebhookEvents;
};

}  // namespace quillon
