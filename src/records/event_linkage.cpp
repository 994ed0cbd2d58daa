/*
 * Finds the WeekSchedule bit for a time: Tuesday 03:30 gives 3 + 24 * 2 = 51.
 */
#include "records/event_linkage.h"

#include <ctime>

namespace quillon {

std::uint32_t HourOfWeek(std::int64_t time) {
  std::tm local{};
  localtime_r(&time, &local);
  return static_cast<std::uint32_t>(local.tm_hour + 24 * local.tm_wday);
}

}  // namespace quillon
