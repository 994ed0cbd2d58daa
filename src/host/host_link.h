// Everything that the plug-in tells the host. Any thread; without a callback nothing happens.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <string>

#include <tinyxml2.h>

#include "host/host_abi.h"

namespace quillon {

// Set by Load and never cleared.
extern std::atomic<HostCallback> PluginHostCallback;

enum LogLevel : std::int32_t {
  LogProgress = 25,
  LogWarning = 50,  // ignored requests and failed maintenance steps
  LogError = 75,    // failed operations and skipped requests
  LogSevere = 100,
};

// Sends one line, cut at 511 characters, unless the host's threshold is above the level. The threshold is asked
// for each time, so a change applies to the very next line.
[[gnu::format(printf, 2, 3)]] void HostLog(LogLevel level, const char* format, ...) noexcept;

// Runs the work. An exception ends there, with a log line that names the activity, and the result is false.
template <typename Work>
bool RunGuarded(const char* activity, const Work& work) noexcept {
  try {
    work();
    return true;
  } catch (const std::exception& error) {
    HostLog(LogError, "Unexpected failure in %s: %s", activity, error.what());
  } catch (...) {
    HostLog(LogError, "Unexpected failure in %s", activity);
  }
  return false;
}

// The node's text without line breaks or indentation.
std::string XmlDocumentToString(const tinyxml2::XMLNode& node);

// A document that the host refuses is logged and dropped.
void SendXmlDocument(const std::string& text, HostTarget target);
void SendXmlDocument(const tinyxml2::XMLDocument& document, HostTarget target);

// Answers the module that made a request. A refusal goes unnoticed.
void SendReply(const std::string& bytes, std::uint64_t requester);
void SendXmlReply(const tinyxml2::XMLDocument& document, std::uint64_t requester);

}  // namespace quillon
