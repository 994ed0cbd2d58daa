// Each measurement drives the built library through the stand-in host. Sizes are divided by the divisor.
#pragma once

#include <algorithm>
#include <chrono>
#include <vector>

namespace bench {

struct Comparison {
  double Measured = 0;
  double Reference = 0;

  double Ratio() const { return Measured / Reference; }
};

// Alarms a second from the first Write until all are committed, and the rate of bare SQLite.
Comparison LoggingRate(int divisor);

// Microseconds for an alarm that changes nothing, among 10,000 events and among 100.
Comparison IdleAlarmCost(int divisor);

// Microseconds for an alarm that changes one of 1,000 events, and for bare tinyxml2 to make the state document.
Comparison ChangingAlarmCost(int divisor);

// Milliseconds to search one source over one day of a large log, and for the same query in bare SQLite.
Comparison SearchTime(int divisor);

// Resident megabytes after 1,000,000 paced alarms, and after the first 100,000.
Comparison ResidentMemory(int divisor);

struct IdleBehaviour {
  double MedianMicroseconds = 0;  // from Write to the command
  double Percentile99Microseconds = 0;
  double CpuPercent = 0;  // of one core, while nothing happens
};
IdleBehaviour MeasureIdle(int divisor);

using Clock = std::chrono::steady_clock;

template <typename Work>
double SecondsFor(const Work& work) {
  const Clock::time_point start = Clock::now();
  work();
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Of five runs, the one with the median ratio.
template <typename Run>
Comparison MedianRun(const Run& run) {
  std::vector<Comparison> runs(5);
  std::ranges::generate(runs, run);
  std::ranges::sort(runs, {}, &Comparison::Ratio);
  return runs[runs.size() / 2];
}

}  // namespace bench
