/*
 * Sends alarms to a running plug-in and times how long their effects take to show. Each
 * measurement makes a scratch folder before the RunningPlugin, then sends alarms and waits for
 * counted state changes or for committed log rows. The wait is part of the timed work, since
 * alarms may still be queued when the last one has been sent.
 */
#include <unistd.h>

#include <ctime>
#include <fstream>
#include <stdexcept>
#include <thread>

#include "bare.h"
#include "measurements.h"
#include "running_plugin.h"
#include "support/documents.h"

namespace bench {
namespace {

constexpr double Micro = 1e6;

// The alarm for the change of that number, in the order of WriteChangesBare.
std::string ChangeWithMetadata(int change) {
  std::string metadata;
  for (const auto& [key, value] : Pairs) metadata += test::Pair(key, value);
  // The 16 rules go on in turn, then off in turn: change 5 turns rule 6 on, and change 21 turns it
  // off.
  return test::RuleAlarm(1 + change % LoggingEvents, change / LoggingEvents % 2 == 0, FirstTime + change, metadata);
}

void WaitUntilCommitted(const standin::Database& log, int changes) {
  const Clock::time_point deadline = Clock::now() + standin::Patience;
  // Each change logs one metadata event, numbered from 1, so the highest LogID is the number of
  // changes committed. On an empty table max gives NULL, hence the ifnull.
  while (log.Number("SELECT ifnull(max(LogID), 0) FROM MetadataEvent") < changes) {
    if (Clock::now() > deadline) throw std::runtime_error("changes were not logged");
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

double IdleAlarmMicroseconds(int events, int alarmCount) {
  const standin::ScratchFolder folder;
  const RunningPlugin plugin(events, /*logs=*/false);
  std::vector<std::string> alarms;
  for (int rule = 1; rule <= events; ++rule) {
    plugin.Host.Alarm(alarms.emplace_back(test::RuleAlarm(rule, false, FirstTime)));
  }
  // A change shows that the pump has got through everything before it.
  plugin.Host.Alarm(test::RuleAlarm(1, true, FirstTime));
  // The front alarm is rule 1 off. This second change leaves every rule off, so the timed alarms
  // below change nothing.
  plugin.Host.Alarm(alarms.front());
  plugin.WaitForChanges(2);

  constexpr std::size_t Stride = 7919;  // a prime, so that every source has its turn, in no helpful order
  return Micro / alarmCount * SecondsFor([&] {
           for (int count = 0; count < alarmCount; ++count) {
             // Among 100 events the indices run 0, 19, 38 and so on.
             plugin.Host.Alarm(alarms[static_cast<std::size_t>(count) * Stride % alarms.size()]);
           }
           // A third change marks the end: once it is counted, the alarms queued before it are
           // through as well.
           plugin.Host.Alarm(test::RuleAlarm(1, true, FirstTime));
           plugin.WaitForChanges(3);
         });
}

double ResidentMegabytes() {
  double size = 0;
  double resident = 0;
  // Both numbers are in pages, and the total size is read only to reach the resident size behind
  // it. 5,000 pages of 4,096 bytes give 20.48.
  std::ifstream("/proc/self/statm") >> size >> resident;
  return resident * getpagesize() / 1e6;
}

}  // namespace

Comparison LoggingRate(int divisor) {
  const int changes = 100'000 / divisor;
  std::vector<std::string> alarms(static_cast<std::size_t>(changes));
  std::ranges::generate(alarms, [change = 0]() mutable { return ChangeWithMetadata(change++); });

  return MedianRun([&] {
    const standin::ScratchFolder folder;
    const standin::Database bare("bare.db");
    bare.CreateSchema();
    const double bareSeconds = SecondsFor([&] { WriteChangesBare(bare, changes); });

    const RunningPlugin plugin(LoggingEvents, /*logs=*/true);
    const standin::Database log;
    const double seconds = SecondsFor([&] {
      for (const std::string& alarm : alarms) plugin.Host.Alarm(alarm);
      WaitUntilCommitted(log, changes);
    });

    const std::string everything =
        "SELECT * FROM LoggedSources; SELECT * FROM LoggedActions; SELECT * FROM MetadataEvent; SELECT * FROM Metadata";
    // The rates compare only if both sides did the same work, so the logs must match row for row.
    if (log.Run(everything) != bare.Run(everything)) throw std::runtime_error("the two sides wrote different rows");
    return Comparison{changes / seconds, changes / bareSeconds};
  });
}

Comparison IdleAlarmCost(int divisor) {
  const int alarms = 200'000 / divisor;
  return MedianRun([&] {
    return Comparison{IdleAlarmMicroseconds(10'000, alarms), IdleAlarmMicroseconds(100, alarms)};
  });
}

Comparison ChangingAlarmCost(int divisor) {
  constexpr int Events = 1000;
  const int count = 2000 / divisor;
  const std::array alarms = {test::RuleAlarm(Events, true, FirstTime), test::RuleAlarm(Events, false, FirstTime)};
  return MedianRun([&] {
    const standin::ScratchFolder folder;
    const RunningPlugin plugin(Events, /*logs=*/false);
    const double seconds = SecondsFor([&] {
      // Even changes turn the last event on and odd ones turn it off, so no alarm repeats the
      // state before it.
      for (int change = 0; change < count; ++change) plugin.Host.Alarm(alarms.at(static_cast<std::size_t>(change % 2)));
      plugin.WaitForChanges(count);
    });
    const double bareSeconds = SecondsFor([&] {
      for (int change = 0; change < count; ++change) PrintStatesBare(Events);
    });
    return Comparison{Micro * seconds / count, Micro * bareSeconds / count};
  });
}

Comparison ResidentMemory(int divisor) {
  constexpr int AlarmsAtATime = 1000;
  const standin::ScratchFolder folder;
  const RunningPlugin plugin(LoggingEvents, /*logs=*/true);
  const standin::Database log;
  int sent = 0;
  const auto residentAfter = [&](int total) {
    while (sent < total) {
      plugin.Host.Alarm(ChangeWithMetadata(sent));
      // Pausing at each thousand keeps a backlog from counting as memory. Both totals are
      // multiples of 1,000, so the last alarms are committed before the size is read.
      if (++sent % AlarmsAtATime == 0) WaitUntilCommitted(log, sent);
    }
    return ResidentMegabytes();
  };
  // The count of sent alarms lives on between the calls, so this one must come first and the next
  // sends only the remaining 900,000.
  const double early = residentAfter(100'000 / divisor);
  return {residentAfter(1'000'000 / divisor), early};
}

IdleBehaviour MeasureIdle(int divisor) {
  const standin::ScratchFolder folder;
  const RunningPlugin plugin(LoggingEvents, /*logs=*/true);
  std::vector<double> latencies;
  for (int change = 0; change < 2000 / divisor; ++change) {
    const std::string alarm = ChangeWithMetadata(change);
    std::this_thread::sleep_for(std::chrono::milliseconds(3));  // long enough for every thread to fall asleep
    const Clock::time_point written = Clock::now();
    plugin.Host.Alarm(alarm);
    plugin.WaitForChanges(change + 1);
    latencies.push_back(std::chrono::duration<double, std::micro>(plugin.LastCommandAt.load() - written).count());
  }
  std::ranges::sort(latencies);
  // Logging that is still under way would otherwise count as idle CPU time.
  WaitUntilCommitted(standin::Database(), static_cast<int>(latencies.size()));

  const std::clock_t cpuBefore = std::clock();
  const double seconds = SecondsFor([&] { std::this_thread::sleep_for(std::chrono::milliseconds(10'000 / divisor)); });
  // std::clock adds up the processor time of all threads in the process, not just this one.
  const double cpuSeconds = static_cast<double>(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
  // With 2,000 sorted latencies these are indices 1,000 and 1,980; with 20 they are 10 and 19.
  return {latencies[latencies.size() / 2], latencies[latencies.size() * 99 / 100], 100 * cpuSeconds / seconds};
}

}  // namespace bench
