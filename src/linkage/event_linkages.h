#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string_view>

#include "linkage/linkage_state.h"
#include "linkage/settings.h"
#include "linkage/stored_elements.h"
#include "records/dispatch_output.h"
#include "webhook/webhook_config.h"

namespace quillon {

// The linkage configuration, its file and the engine that runs it. Any thread.
//
// Operations send their documents to the host while they hold the one lock, so that the host sees changes in the order
// in which they happened. What is to be logged or delivered they leave in the output, for the caller to post
// afterwards.
class CEventLinkages {
 public:
  // Loads quillon.xml from the working directory, or starts with the defaults and writes them there. The helper must
  // outlive the configuration.
  explicit CEventLinkages(hx::CEventsHelper& eventsHelper);

  // Reacts to an alarm or status document that arrived at the tick. A malformed one changes nothing.
  void ProcessEventDocument(std::string_view text, std::uint32_t tick, DispatchOutput& output);

  // How long the pump may sleep before it calls RecheckLinkages; nothing means without limit.
  std::optional<std::chrono::milliseconds> NextThresholdExpiryMs();

  // Turns on the events whose wait is over.
  void RecheckLinkages(DispatchOutput& output);

  // Turns on the events of groups that are in alarm although no alarm has said so, such as those of inverted members.
  void UpdateGroupsAndTimers(DispatchOutput& output);

  // Applies a configuration update. When that counts as a change, the configuration is saved and sent to the host.
  void ApplyDelta(const XMLElement& root, DispatchOutput& output);

  // Stores the bookmark cases in the file.
  void ReplaceCases(const XMLElement& cases);

  // A copy of the stored cases that belongs to the document, or null.
  const XMLElement* CopyCases(XMLDocument& document) const;

  std::optional<SourceKey> GetEventSourceKey(std::uint32_t eventId);

  void SendConfiguration() const;

  // Saves once more if the last save failed, and then forgets the events, their waits and the known sources. Nothing
  // may save the file afterwards.
  void Clear();

  // These two do not wait for the lock.
  const LinkageSettings& GetSettings() const { return Settings; }
  const WebhookConfig& GetWebhooks() const { return Webhooks; }

 private:
  enum class Audience { Host, File };

  void Load(const XMLElement& root);
  void BuildConfigXml(Audience audience, XMLDocument& document) const;
  void SendConfigXml() const;
  void SaveConfigXml();

  LinkageSettings Settings;
  WebhookConfig Webhooks;

  mutable std::mutex Mutex;
  LinkageState State;
  StoredElements Stored;
  bool LastSaveFailed = false;
  XMLDocument AlarmDocument;  // kept for the sake of its memory pools
};

}  // namespace quillon
