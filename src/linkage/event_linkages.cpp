/*
 * Ties events, groups, timers, cases and webhooks to the host and to the configuration file.
 * Construction loads the file or starts a new one; after that, calls work on one shared State
 * under one mutex, and those that can trigger something receive a DispatchOutput for it. File and
 * host get their configuration from the same builder, which adds some parts for the file alone.
 * Load, BuildConfigXml, SendConfigXml and SaveConfigXml take no lock themselves, so a caller
 * outside the constructor must hold it.
 */
#include "linkage/event_linkages.h"

#include <array>
#include <filesystem>
#include <utility>

#include "host/host_link.h"
#include "linkage/delta.h"
#include "linkage/dispatch.h"
#include "linkage/documents/alarm_sources.h"
#include "linkage/documents/event_xml.h"
#include "linkage/documents/group_xml.h"
#include "linkage/timers.h"
#include "xml/safe_file.h"

namespace quillon {
namespace {

constexpr const char* ConfigFileName = "quillon.xml";

// What the host may offer its users: kinds of source, features, and kinds of action.
// clang-format off
constexpr std::array Capabilities = {
    "EventMonitor", "MaxType", "Analytics", "DeviceFailure", "IPConnection", "AudioConnection", "DeviceConnection",
    "SoftTrigger", "TimeTrigger", "HasThrottleAlarms", "VideoLoss", "VideoMotion", "RecordAlarms", "InputTrigger",
    "PosPort", "PosProfile", "Button", "Temperature", "HasFanAlarms", "Storage", "HWMVoltage", "HWMTemperature",
    "HWMFanSpeed", "Archive", "ArchiveTask", "ContentAge", "SourceGroups", "PowerSupply", "AutoConnection",
    "AccessControl", "SerialConnection", "HasThreshold", "HasMetadataSearch", "HasSecurityHealth", "RecordVideo",
    "RecordAudio", "OutputTrigger", "OutputVideo", "Notify", "VideoRecall", "OutputPTZ", "SecurityTrigger", "Webhooks",
    "AnalyzeVideo"};
// clang-format on

// A damaged configuration may still be repaired by hand. False when it is still in the way of a new file.
bool KeepUnloadableFile(std::int64_t now) {
  std::error_code error;
  // With an error code given, exists does not throw, and a check that fails counts as no file.
  if (!std::filesystem::exists(ConfigFileName, error)) return true;

  const std::string kept = ConfigFileName + UnusedSuffix({ConfigFileName}, now);
  std::filesystem::rename(ConfigFileName, kept, error);
  if (error) {
    HostLog(LogError, "Failed to keep unloadable config file %s as %s: %s", ConfigFileName, kept.c_str(),
            error.message().c_str());
    return false;
  }
  HostLog(LogError, "Config file %s could not be loaded and was kept as %s", ConfigFileName, kept.c_str());
  return true;
}

}  // namespace

CEventLinkages::CEventLinkages(hx::CEventsHelper& eventsHelper) : State{eventsHelper} {
  XMLDocument document;
  if (const XMLElement* root = LoadFileWithBackup(document, ConfigFileName)) {
    Load(*root);
  } else {
    HostLog(LogProgress, "Failed to load config and event linkages. Creating new config file with defaults.");
    // The defaults are written only once the damaged file is out of the way, as saving would
    // otherwise replace it.
    if (KeepUnloadableFile(eventsHelper.Now())) SaveConfigXml();
  }
}

void CEventLinkages::ProcessEventDocument(std::string_view text, std::uint32_t tick, DispatchOutput& output) {
  const std::scoped_lock lock(Mutex);
  // AlarmDocument is reused from call to call, so it may be touched only under the lock. Text that
  // yields no root is ignored.
  if (const XMLElement* root = XmlParseRoot(AlarmDocument, text)) {
    DispatchEvents(ParseAlarmSources(*root, /*live=*/true), tick, State, output);
  }
}

std::optional<std::chrono::milliseconds> CEventLinkages::NextThresholdExpiryMs() {
  const std::scoped_lock lock(Mutex);
  return TimeUntilNextThreshold(State);
}

void CEventLinkages::RecheckLinkages(DispatchOutput& output) {
  const std::scoped_lock lock(Mutex);
  FireExpiredThresholds(State, output);
}

void CEventLinkages::UpdateGroupsAndTimers(DispatchOutput& output) {
  const std::scoped_lock lock(Mutex);
  EvaluateGroups(State, output);
}

void CEventLinkages::ApplyDelta(const XMLElement& root, DispatchOutput& output) {
  const std::scoped_lock lock(Mutex);
  Reaction reaction(State, output);
  bool changed = false;
  if (const XMLElement* events = DeltaEvents(root)) {
    // The |= operator evaluates its right side even when changed is already true, so every part of
    // the delta is applied. A short-circuiting || would skip the parts after the first change.
    changed |= Stored.ApplyProfileDelta(*events);
    changed |= ApplyGroupDelta(*events, State, reaction);
    changed |= Settings.ReadRetention(*events);
    changed |= ApplyEventDelta(*events, State, reaction);
  }
  // Webhooks are read from the root, so a delta without Events can still change them.
  changed |= Webhooks.FromXml(root);

  if (changed) {
    SaveConfigXml();  // first, so that a crash cannot take back what the host has been shown
    SendConfigXml();
    State.SendEventStates();
  }
  // Sent even when nothing changed, and otherwise only after the new configuration and states have
  // gone out.
  reaction.SendReply();
}

// Saves without sending, because BuildConfigXml puts the cases into the file only.
void CEventLinkages::ReplaceCases(const XMLElement& cases) {
  const std::scoped_lock lock(Mutex);
  Stored.ReplaceCases(cases);
  SaveConfigXml();
}

const XMLElement* CEventLinkages::CopyCases(XMLDocument& document) const {
  const std::scoped_lock lock(Mutex);
  // A deep copy in the caller's document stays valid after the lock is released, even if
  // ReplaceCases then swaps the stored cases.
  return Stored.Cases() != nullptr ? XmlDeepCloneElement(*Stored.Cases(), document) : nullptr;
}

std::optional<SourceKey> CEventLinkages::GetEventSourceKey(std::uint32_t eventId) {
  const std::scoped_lock lock(Mutex);
  const EventLinkage* event = State.Events.Find(eventId);
  // The key is copied out under the lock, so the caller holds no pointer into State. An unknown ID
  // gives an empty result.
  return event != nullptr ? std::optional(event->Source) : std::nullopt;
}

void CEventLinkages::SendConfiguration() const {
  const std::scoped_lock lock(Mutex);
  SendConfigXml();
}

void CEventLinkages::Clear() {
  const std::scoped_lock lock(Mutex);
  // The retry has to come before State is emptied, because the file is built from it.
  if (LastSaveFailed) SaveConfigXml();
  LastSaveFailed = false;  // A second Clear must not save what the first has left.
  State.Thresholds.Clear();
  State.Events = {};
  State.Sources = {};
}

void CEventLinkages::Load(const XMLElement& root) {
  if (const XMLElement* events = root.FirstChildElement("Events")) {
    // Binding to a member of the returned temporary keeps that temporary alive for the whole loop.
    // IDs to delete are ignored when loading.
    for (SourceGroup& group : ReadSourceGroups(*events).Groups) State.Groups.Append(std::move(group));
    Settings.ReadFileOnly(*events);
    Settings.ReadRetention(*events);
    for (EventLinkage& event : ReadEvents(*events)) {
      // The marker is -1 and would be written out as the event's threshold by the next save, so it
      // becomes 0 here.
      if (event.Threshold == ThresholdNotGiven) event.Threshold = 0;
      State.Events.Append(std::move(event));
    }
    HostLog(LogProgress, "Loaded config and event linkages.");
  }
  // Read from the root, so these parts load even when the file has no Events element.
  Stored.Load(root);
  Webhooks.FromXml(root);
}

// The caller supplies an empty document and chooses the audience. The file-only settings and the
// cases go to the file and are withheld from the host.
void CEventLinkages::BuildConfigXml(Audience audience, XMLDocument& document) const {
  XMLElement& root = XmlNewRoot(document);
  root.SetAttribute("Delta", 0);

  XMLElement& events = XmlAppendChild(root, "Events");
  Settings.WriteRetention(events);
  if (audience == Audience::File) Settings.WriteFileOnly(events);
  events.SetAttribute("ID", QuillonModuleId);
  for (const char* capability : Capabilities) events.SetAttribute(capability, 1);
  for (const auto& [position, event] : State.Events.All()) WriteEventLinkage(event, events);
  Stored.CopyProfilesTo(events);
  for (const SourceGroup& group : State.Groups.All()) WriteSourceGroup(group, events);

  Webhooks.ToXml(root);
  if (audience == Audience::File && Stored.Cases() != nullptr) {
    // An element belongs to one document, so the stored cases are cloned into this one before they
    // are inserted.
    root.InsertEndChild(XmlDeepCloneElement(*Stored.Cases(), document));
  }
}

void CEventLinkages::SendConfigXml() const {
  XMLDocument document;
  BuildConfigXml(Audience::Host, document);
  State.EventsHelper.SendXmlDocument(XmlDocumentToString(document), HostTargetConfiguration);
}

void CEventLinkages::SaveConfigXml() {
  // Without a host callback nothing is written and LastSaveFailed keeps its value.
  if (PluginHostCallback == nullptr) return;
  XMLDocument document;
  BuildConfigXml(Audience::File, document);
  const std::optional<std::string> failure = SaveFileSafe(document, ConfigFileName);
  // Remembered so that Clear can try once more. A later save that succeeds resets it.
  LastSaveFailed = failure.has_value();
  if (failure) HostLog(LogError, "Failed to save config file %s: %s", ConfigFileName, failure->c_str());
}

}  // namespace quillon
