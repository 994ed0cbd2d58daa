#pragma once

#include "linkage/event_linkages.h"
#include "support/unit_test.h"

namespace test {

// A running engine with an empty configuration. Each step returns the status documents that it caused.
class LinkageTest : public UnitTest {
 protected:
  template <typename Work>
  Texts Step(const Work& work) {
    Host.Clear();
    Output = {};
    work();
    return Plain(Host.Texts(Channel::Status));
  }

  Texts Configure(const std::string& text) {
    XMLDocument document;
    return Step([&] { Linkages->ApplyDelta(*XmlParseRoot(document, text), Output); });
  }
  Texts Alarm(const std::string& text) {
    return Step([&] { Linkages->ProcessEventDocument(text, Clock.Tick, Output); });
  }
  Texts Open() {
    return Step([&] { Linkages->UpdateGroupsAndTimers(Output); });
  }
  Texts WakeAfter(std::uint32_t milliseconds) {
    Clock.Tick += milliseconds;
    return Step([&] { Linkages->RecheckLinkages(Output); });
  }
  void Restart() {
    Step([&] { Linkages.emplace(Clock); });
  }

  std::string Configuration() {
    Step([&] { Linkages->SendConfiguration(); });
    return Plain(Host.Texts(Channel::Configuration).at(0));
  }

  // -1 when the pump may sleep without limit.
  std::int64_t SleepMs() { return Linkages->NextThresholdExpiryMs().value_or(std::chrono::milliseconds(-1)).count(); }

  // The log records of the last step, with their times counted from Sunday.
  Texts Logged() const {
    Texts records;
    for (const PendingAction& action : Output.PendingActions) {
      records.push_back(Fill("{} {} at {}", action.Begin ? "begin" : "end", action.Event.ID, action.Time - Sunday));
    }
    return records;
  }

  // The state document for events numbered from 1.
  static std::string States(const std::vector<int>& triggered, const std::string& groups = "") {
    std::string events;
    int id = 0;
    for (const int on : triggered) events += Fill("<Event ID='{}' Triggered='{}'/>", ++id, on);
    return "<Events ID='655360'>" + events + groups + "</Events>";
  }

  static std::string Hours(int first, int last) {
    return Fill("<Schedule><Entry FirstHour='{}' LastHour='{}' AlarmEnabled='3'/></Schedule>", first, last);
  }

  std::optional<CEventLinkages> Linkages{std::in_place, Clock};
  DispatchOutput Output;
};

}  // namespace test
