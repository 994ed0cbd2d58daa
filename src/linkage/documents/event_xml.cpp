/*
 * Converts Event elements into EventLinkage records and back. Reading keeps the first source and
 * the first action target that the parsers return and packs their types, together with the log
 * flag, into TypeWord. The week schedule is one flag per hour in the record but runs of equal
 * hours in the XML. An event that cannot be used is logged and left out, and the remaining ones
 * are still read.
 */
#include "linkage/documents/event_xml.h"

#include <algorithm>
#include <utility>

#include "host/host_link.h"
#include "linkage/documents/action_targets.h"
#include "linkage/documents/alarm_sources.h"
#include "linkage/documents/chain_builders.h"
#include "linkage/documents/element_chain.h"

namespace quillon {
namespace {

// Enabled hours are written as 3, but reading takes any AlarmEnabled other than 0 as enabled.
constexpr int HoursEnabled = 3;
constexpr int HoursDisabled = 0;

// Nothing when the event has no schedule entry at all, which differs from a schedule without enabled hours.
std::optional<WeekSchedule> ReadSchedule(const XMLElement& event) {
  const XMLElement* entries = event.FirstChildElement("Schedule");
  if (entries == nullptr || entries->FirstChildElement("Entry") == nullptr) return std::nullopt;

  WeekSchedule schedule;
  for (const XMLElement& entry : XmlChildren(*entries, "Entry")) {
    // As unsigned numbers, a negative first hour selects nothing and a negative last hour reaches the week's end.
    const auto first = Int64Attribute(entry, "FirstHour");
    const auto last = Int64Attribute(entry, "LastHour");
    // An entry that lacks an hour, or whose AlarmEnabled is missing or 0, sets nothing. It still
    // makes the schedule count as given.
    if (!first || !last || IntAttributeOr0(entry, "AlarmEnabled") == HoursDisabled) continue;
    // The cap keeps the index inside the week: FirstHour 160 with LastHour 500 sets hour 160 up to
    // the last hour of the week.
    const auto lastHour = std::min<std::uint64_t>(static_cast<std::uint64_t>(*last), HoursPerWeek - 1);
    for (auto hour = static_cast<std::uint64_t>(*first); hour <= lastHour; ++hour) schedule.set(hour);
  }
  return schedule;
}

void WriteSchedule(const WeekSchedule& schedule, XMLElement& event) {
  XMLElement& entries = XmlAppendChild(event, "Schedule");
  std::uint32_t first = 0;
  for (std::uint32_t hour = 1; hour <= HoursPerWeek; ++hour) {
    // Hours are gathered into runs, and the loop goes one step past the last hour to close the
    // final run; the bound is tested first so that this step reads no flag. With only hours 8 and
    // 9 on, the entries are 0 to 7 off, 8 to 9 on and 10 to the week's end off. An empty schedule
    // gives one disabled entry, not none.
    if (hour < HoursPerWeek && schedule[hour] == schedule[first]) continue;
    const int enabled = schedule[first] ? HoursEnabled : HoursDisabled;
    AppendLevel(entries, {"Entry", {{"FirstHour", first}, {"LastHour", hour - 1}, {"AlarmEnabled", enabled}}});
    first = hour;
  }
}

std::optional<EventLinkage> ParseEventLinkage(const XMLElement& element) {
  EventLinkage event{.ID = IdAttribute(element, "ID").value_or(0),
                     .PreAlarm = UnsignedQuantityAttribute(element, "PreAlarm").value_or(0),
                     .PostAlarm = UnsignedQuantityAttribute(element, "PostAlarm").value_or(0),
                     .TypeWord = IntAttributeOr0(element, "Log") != 0 ? EventLinkage::LogBit : 0,
                     .AssociationGUID = std::string(TextAttribute(element, "AssociationGUID")),
                     .Delete = IntAttributeOr0(element, "Delete") != 0,
                     .Threshold = QuantityAttribute(element, "Threshold").value_or(ThresholdNotGiven)};

  // Read as not live, so the source needs no Time and only its key and type are used.
  const std::vector<AlarmSourceRecord> sources = ParseAlarmSources(element, /*live=*/false);
  if (!sources.empty()) {
    event.TypeWord |= sources.front().SourceType;
    event.Source = sources.front().Source;
  }
  if (const XMLElement* action = element.FirstChildElement("Action")) {
    if (const std::vector<ActionTarget> targets = ParseActionTargets(*action); !targets.empty()) {
      event.TypeWord |= targets.front().Type;
      event.Target = targets.front().Key;
    }
  }

  // A schedule without a recognized source makes the event ScheduleOnly, unless it is a deletion.
  // A deletion needs no schedule, while any other event without one is refused, even if its source
  // was recognized.
  if (const auto schedule = ReadSchedule(element)) {
    event.Schedule = *schedule;
    event.ScheduleOnly = sources.empty() && !event.Delete;
  } else if (!event.Delete) {
    HostLog(LogError, sources.empty() ? "Event source not recognized." : "Event update missing schedule.");
    return std::nullopt;
  }
  return event;
}

}  // namespace

std::vector<EventLinkage> ReadEvents(const XMLElement& events) {
  std::vector<EventLinkage> parsed;
  for (const XMLElement& element : XmlChildren(events, "Event")) {
    if (std::optional<EventLinkage> event = ParseEventLinkage(element)) {
      parsed.push_back(std::move(*event));
    } else {
      HostLog(LogProgress, "Skipping XML for individual event linkage.");
    }
  }
  return parsed;
}

void WriteEventLinkage(const EventLinkage& event, XMLElement& parent) {
  XMLDocument& document = *parent.GetDocument();
  XMLElement& element = AppendLevel(parent, {"Event",
                                             {{"ID", event.ID},
                                              {"Threshold", event.Threshold},
                                              {"PreAlarm", event.PreAlarm},
                                              {"PostAlarm", event.PostAlarm},
                                              {"Log", event.Logs() ? 1 : 0},
                                              {"AssociationGUID", event.AssociationGUID.c_str()}}});
  // A type without a chain gives null. The event is then written without that child rather than
  // dropped.
  if (XMLElement* source = SourceXml(event.Source, event.SourceType(), document)) element.InsertEndChild(source);
  if (XMLElement* action = ActionXml(event.Target, event.Action(), document)) element.InsertEndChild(action);
  WriteSchedule(event.Schedule, element);
}

}  // namespace quillon
