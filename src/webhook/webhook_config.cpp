#include "webhook/webhook_config.h"

#include <utility>

#include "host/host_abi.h"

namespace quillon {
namespace {

constexpr const char* OnlyMethod = "POST";

template <typename Value>
void Take(std::optional<Value> given, Value& stored, bool& changed) {
  if (!given || *given == stored) return;
  stored = std::move(*given);
  changed = true;
}

std::optional<std::string> Text(const XMLElement& element, const char* name) {
  const char* text = element.Attribute(name);
  return text != nullptr ? std::optional<std::string>(text) : std::nullopt;
}

std::optional<std::string> UpperCase(std::optional<std::string> text) {
  if (!text) return text;
  for (char& letter : *text) {
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  }
  return text;
}

std::optional<std::int32_t> Timeout(const XMLElement& element, const char* name) {
  const std::optional<std::int32_t> milliseconds = QuantityAttribute(element, name);
  return milliseconds > 0 ? milliseconds : std::nullopt;
}

bool AsksForDeletion(const XMLElement& element) { return BoolAttribute(element, "Delete").value_or(false); }

// Changes, adds or removes the target or route. Naming an unknown one counts as a change even when nothing is stored.
template <typename Item>
void ApplyItem(const XMLElement& element, const std::string& id, std::map<std::string, Item>& items, bool& changed) {
  const auto [item, isNew] = items.try_emplace(id, Item{.ID = id});
  const bool keep = !id.empty() && !AsksForDeletion(element) && item->second.FromXml(element, changed);
  if (!keep) items.erase(item);
  if (isNew || !keep) changed = true;
}

}  // namespace

bool WebhookRoute::FromXml(const XMLElement& element, bool& changed) {
  if (Text(element, "Method").value_or(OnlyMethod) != OnlyMethod) return false;
  Take(Text(element, "Path"), Path, changed);
  Take(Timeout(element, "TimeoutMs"), TimeoutMs, changed);

  for (const XMLElement& header : XmlChildren(element, "Header")) {
    const std::string name(TextAttribute(header, "Name"));
    if (name.empty()) continue;
    if (AsksForDeletion(header)) {
      Headers.erase(name);
      changed = true;
      continue;
    }
    const auto [stored, isNew] = Headers.try_emplace(name);
    changed |= isNew;
    Take<std::string>(std::string(TextAttribute(header, "Value")), stored->second, changed);
  }
  return true;
}

void WebhookRoute::ToXml(XMLElement& target) const {
  XMLElement& element = XmlFindOrCreateChildByAttr(target, "Route", "ID", ID.c_str());
  element.SetAttribute("Path", Path.c_str());
  element.SetAttribute("Method", OnlyMethod);
  if (TimeoutMs != 0) element.SetAttribute("TimeoutMs", TimeoutMs);
  for (const auto& [name, value] : Headers) {
    XmlFindOrCreateChildByAttr(element, "Header", "Name", name.c_str()).SetAttribute("Value", value.c_str());
  }
}

const WebhookRoute* WebhookTarget::FindRoute(const std::string& id) const {
  const auto found = Routes.find(id);
  return found != Routes.end() ? &found->second : nullptr;
}

bool WebhookTarget::FromXml(const XMLElement& element, bool& changed) {
  Take(Text(element, "Host"), Host, changed);
  if (Host.empty()) return false;
  Take(BoolAttribute(element, "TrustCert"), TrustCert, changed);
  Take(Timeout(element, "DefaultTimeoutMs"), DefaultTimeoutMs, changed);
  Take(UpperCase(Text(element, "Digest")), Digest, changed);
  Take(Text(element, "Secret"), Secret, changed);
  for (const XMLElement& route : XmlChildren(element, "Route")) {
    if (const auto id = Text(route, "ID")) ApplyItem(route, *id, Routes, changed);
  }
  return true;
}

void WebhookTarget::ToXml(XMLElement& webhooks) const {
  XMLElement& element = XmlFindOrCreateChildByAttr(webhooks, "Target", "ID", ID.c_str());
  element.SetAttribute("Host", Host.c_str());
  element.SetAttribute("TrustCert", TrustCert ? 1 : 0);
  element.SetAttribute("DefaultTimeoutMs", DefaultTimeoutMs);
  element.SetAttribute("Digest", Digest.c_str());
  element.SetAttribute("Secret", Secret.c_str());
  for (const auto& [id, route] : Routes) route.ToXml(element);
}

bool WebhookConfig::FromXml(const XMLElement& parent) {
  const XMLElement* element = parent.FirstChildElement("Webhooks");
  if (element == nullptr) return false;

  const std::scoped_lock lock(Mutex);
  bool changed = false;
  TraceLog = BoolAttribute(*element, "TraceLog").value_or(TraceLog);
  Take(QuantityAttribute(*element, "SendIntervalSec"), SendIntervalSec, changed);
  for (const XMLElement& target : XmlChildren(*element, "Target")) {
    const std::string id(TextAttribute(target, "ID"));
    if (!id.empty()) ApplyItem(target, id, Targets, changed);
  }
  return changed;
}

void WebhookConfig::ToXml(XMLElement& parent) const {
  const std::scoped_lock lock(Mutex);
  XMLElement& element = XmlFindOrCreateChildByAttr(parent, "Webhooks", "ID", std::int64_t{QuillonModuleId});
  element.SetAttribute("Methods", OnlyMethod);
  element.SetAttribute("SendIntervalSec", SendIntervalSec);
  for (const auto& [id, target] : Targets) target.ToXml(element);
}

std::int32_t WebhookConfig::GetSendInterval() const {
  const std::scoped_lock lock(Mutex);
  return SendIntervalSec;
}

bool WebhookConfig::GetTraceLog() const {
  const std::scoped_lock lock(Mutex);
  return TraceLog;
}

std::optional<WebhookTarget> WebhookConfig::GetTarget(const std::string& id) const {
  const std::scoped_lock lock(Mutex);
  const auto found = Targets.find(id);
  return found != Targets.end() ? std::optional(found->second) : std::nullopt;
}

}  // namespace quillon
