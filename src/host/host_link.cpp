#include "host/host_link.h"

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstdio>

namespace quillon {

std::atomic<HostCallback> PluginHostCallback = nullptr;

namespace {

constexpr int LogLineBytes = 512;
constexpr std::int32_t LogEverything = -1;

std::int32_t QueryHostLogLevel(HostCallback callback) {
  HostMessage message{.Target = HostTargetLog, .Command = HostCommandQueryLogLevel};
  HostCallStatus status;
  callback(&message, &status);
  return status.Result;
}

bool HostLogEnabled(HostCallback callback, LogLevel level) {
  const std::int32_t threshold = QueryHostLogLevel(callback);
  return threshold == LogEverything || threshold <= level;
}

HostMessage TextMessage(const std::string& text, HostTarget target, HostCommand command) {
  return {
      .Length = static_cast<std::uint32_t>(text.size()), .Data = text.c_str(), .Target = target, .Command = command};
}

}  // namespace

void HostLog(LogLevel level, const char* format, ...) noexcept try {
  const HostCallback callback = PluginHostCallback;
  if (callback == nullptr || !HostLogEnabled(callback, level)) return;

  std::array<char, LogLineBytes> line;
  va_list arguments;
  va_start(arguments, format);
  const int needed = std::vsnprintf(line.data(), line.size(), format, arguments);
  va_end(arguments);
  if (needed <= 0) return;

  HostMessage message{.Length = static_cast<std::uint32_t>(std::min(needed, LogLineBytes - 1) + 1),
                      .Data = line.data(),
                      .Target = HostTargetLog,
                      .Command = HostCommandLogText,
                      .Level = static_cast<std::uint64_t>(level)};
  HostCallStatus status;
  callback(&message, &status);
} catch (...) {
  // The log is where failures are reported, so a callback that throws here has nobody left to tell.
}

std::string XmlDocumentToString(const tinyxml2::XMLNode& node) {
  tinyxml2::XMLPrinter printer(nullptr, /*compact=*/true);
  node.Accept(&printer);
  return {printer.CStr(), static_cast<std::size_t>(printer.CStrSize() - 1)};
}

void SendXmlDocument(const std::string& text, HostTarget target) {
  const HostCallback callback = PluginHostCallback;
  if (callback == nullptr) return;

  HostMessage message = TextMessage(text, target, HostCommandXmlDocument);
  HostCallStatus status;
  const std::int32_t returned = callback(&message, &status);
  if (returned != 0 || status.Result != 0) {
    HostLog(LogError, "Failed to Send XML Document: ret %d error %d", returned, status.Result);
  }
}

void SendXmlDocument(const tinyxml2::XMLDocument& document, HostTarget target) {
  if (PluginHostCallback != nullptr) SendXmlDocument(XmlDocumentToString(document), target);
}

void SendReply(const std::string& bytes, std::uint64_t requester) {
  const HostCallback callback = PluginHostCallback;
  if (callback == nullptr) return;

  HostMessage message = TextMessage(bytes, HostTargetStatus, HostCommandReply);
  message.Destination = requester;
  HostCallStatus status;
  callback(&message, &status);
}

void SendXmlReply(const tinyxml2::XMLDocument& document, std::uint64_t requester) {
  SendReply(XmlDocumentToString(document), requester);
}

}  // namespace quillon
