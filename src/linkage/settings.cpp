/*
 * Reads and writes the settings as attributes of one element, with those for log retention apart
 * from those that only the file holds. A missing attribute leaves the present value alone, so a
 * partial element changes just what it names.
 */
#include "linkage/settings.h"

#include <limits>

namespace quillon {
namespace {

// Converting a double of 2^64 or more would be undefined, so such values become the maximum: 1e30
// gives 2^64 - 1. The caller passes only positive values.
std::uint64_t ToBytes(double value) {
  constexpr double TooLarge = 0x1p64;
  return value < TooLarge ? static_cast<std::uint64_t>(value) : std::numeric_limits<std::uint64_t>::max();
}

}  // namespace

bool LinkageSettings::ReadRetention(const XMLElement& events) {
  const auto age = UnsignedQuantityAttribute(events, "MaximumLogAge");  // A negative one is millions of years.
  const double freeBytes = DoubleAttribute(events, "MinimumFreeBytes").value_or(0);
  if (age) MaximumLogAge = *age;
  if (freeBytes > 0) MinimumFreeBytes = ToBytes(freeBytes);
  // An age counts when it is present, even as 0, whereas free bytes must be above 0.
  return age || freeBytes > 0;
}

void LinkageSettings::WriteRetention(XMLElement& events) const {
  events.SetAttribute("MaximumLogAge", MaximumLogAge.load());
  events.SetAttribute("MinimumFreeBytes", static_cast<double>(MinimumFreeBytes.load()));
}

void LinkageSettings::ReadFileOnly(const XMLElement& events) {
  if (const auto enable = IntAttribute(events, "EnableDebugMessages")) EnableDebugMessages = *enable != 0;
  if (const auto threshold = IdAttribute(events, "LogThreshhold")) LogThreshhold = *threshold;
  if (const char* name = events.Attribute("DatabaseName")) DatabaseName = name;
}

void LinkageSettings::WriteFileOnly(XMLElement& events) const {
  events.SetAttribute("EnableDebugMessages", EnableDebugMessages ? 1 : 0);
  events.SetAttribute("DatabaseName", DatabaseName.c_str());
  events.SetAttribute("LogThreshhold", LogThreshhold);
}

}  // namespace quillon
