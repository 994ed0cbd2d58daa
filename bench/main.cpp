/*
 * Runs the measurements one after another and prints their results as a Markdown table, each with
 * its ratio and whether that meets the target. A missed target shows only in its row and leaves
 * the exit status at 0; a wrong argument gives 2 and an exception 1.
 */
#include <cstdio>
#include <exception>
#include <string_view>

#include "measurements.h"

namespace {

// Rates must reach their target and costs must stay within it. 60,000/s against 100,000/s gives
// 0.60, which meets at least 0.5.
enum class Bound { AtLeast, AtMost };

void PrintRow(const char* work, const char* reference, bench::Comparison result, int decimals, const char* unit,
              Bound bound, double target) {
  // The ratio is judged before rounding: 1.304 against at most 1.3 prints as 1.30 and is still
  // MISSED.
  const bool met = bound == Bound::AtLeast ? result.Ratio() >= target : result.Ratio() <= target;
  std::printf("| %s | %.*f %s | %s: %.*f %s | %.2f | %s %.1f: %s |\n", work, decimals, result.Measured, unit, reference,
              decimals, result.Reference, unit, result.Ratio(), bound == Bound::AtLeast ? "≥" : "≤", target,
              met ? "met" : "MISSED");
  // Shows each row as soon as it is done, even when the output is piped and a later measurement
  // takes long or throws.
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) try {
  const bool small = argc == 2 && std::string_view(argv[1]) == "--small";
  if (argc > 1 && !small) {
    std::fputs("Usage: quillon-bench [--small]\n", stderr);
    return 2;
  }
  // Every measurement divides its sizes by this.
  const int divisor = small ? 100 : 1;
  if (small) std::puts("At a hundredth of the size, which only shows that it runs:\n");

  // First, while nothing else has left free memory in the process.
  const bench::Comparison memory = bench::ResidentMemory(divisor);

  std::puts("| Work | Quillon | Compared with | Ratio | Target |\n|---|---|---|---|---|");
  PrintRow("Log 100,000 state changes with three metadata pairs each", "bare SQLite", bench::LoggingRate(divisor), 0,
           "/s", Bound::AtLeast, 0.5);
  PrintRow("An alarm that changes nothing, among 10,000 events", "among 100", bench::IdleAlarmCost(divisor), 2, "µs",
           Bound::AtMost, 2);
  PrintRow("An alarm that changes one of 1,000 events", "bare tinyxml2, the state document",
           bench::ChangingAlarmCost(divisor), 0, "µs", Bound::AtMost, 1.3);
  PrintRow("Search one source over one day in 500,000 events", "bare SQLite", bench::SearchTime(divisor), 0, "ms",
           Bound::AtMost, 1.3);
  PrintRow("Resident memory after 1,000,000 alarms", "after 100,000", memory, 1, "MB", Bound::AtMost, 1.1);

  // These figures have no reference and no target, so their rows leave the last columns empty.
  const bench::IdleBehaviour idle = bench::MeasureIdle(divisor);
  std::printf("| From `Write` to the command, when idle | median %.0f µs, 99th percentile %.0f µs | | | |\n",
              idle.MedianMicroseconds, idle.Percentile99Microseconds);
  std::printf("| CPU while idle | %.3f%% of a core | | | |\n", idle.CpuPercent);
} catch (const std::exception& error) {
  std::fprintf(stderr, "quillon-bench: %s\n", error.what());
  return 1;
}
