#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "xml/xml_helpers.h"

namespace quillon {

// How much of the event log is kept.
struct RetentionSettings {
  std::uint32_t MaximumLogAge = 30;            // days; 0 keeps everything
  std::uint64_t MinimumFreeBytes = 104857600;  // Below this much free disk space the log is thinned.
};

// The settings among the attributes of the Events element.
class LinkageSettings {
 public:
  // Any thread, without waiting: the database worker asks after every message.
  RetentionSettings Retention() const { return {MaximumLogAge, MinimumFreeBytes}; }

  // It does not change after loading.
  const std::string& GetDatabaseName() const { return DatabaseName; }

  // True when the element gives either setting a usable value, new or not.
  bool ReadRetention(const XMLElement& events);
  void WriteRetention(XMLElement& events) const;

  // The settings that the host neither sees nor changes.
  void ReadFileOnly(const XMLElement& events);
  void WriteFileOnly(XMLElement& events) const;

 private:
  std::atomic<std::uint32_t> MaximumLogAge = RetentionSettings().MaximumLogAge;
  std::atomic<std::uint64_t> MinimumFreeBytes = RetentionSettings().MinimumFreeBytes;
  std::string DatabaseName = "quillon.db";

  // These two have no effect. They are kept for whoever else reads the file.
  std::uint32_t LogThreshhold = 1;
  bool EnableDebugMessages = false;
};

}  // namespace quillon
