#include "db/retention/growth_tracker.h"

#include "support/unit_test.h"

namespace test {
namespace {

struct FixedPages : hx::IDatabaseConnection {
  FixedPages(std::int64_t count, std::int64_t free) : Pages{count, free} {}
  hx::PageInfo page_stats() override { return Pages; }
  std::int64_t page_size() override { return 4096; }

  hx::PageInfo Pages;
};

TEST(Growth, TheMeanCoversTheLastSevenDaysAndRoundsUp) {
  const std::vector<std::pair<std::vector<int>, int>> cases = {
      {{}, 0}, {{3, 4}, 4}, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 7}, {{100, 100, 100, 100, 100, 100, 100, 10}, 88}};
  for (const auto& [samples, expected] : cases) {
    RollingMean mean;
    for (const int sample : samples) mean.Add(sample);
    EXPECT_EQ(mean.Ceiling(), expected);
  }
}

TEST(Growth, ADayCountsNewAndReusedPagesAndTheFirstDoesNotCount) {
  DbGrowthTracker tracker;
  const auto endDay = [&](FixedPages pages, std::int64_t newestLogId) {
    tracker.SetTableCount("t", newestLogId);
    tracker.UpdatePageInfo(pages);
    tracker.RecordDay();
    tracker.StartNewDay();
    return std::pair(tracker.DailyPagesMean(), tracker.TableDailyMean("t"));
  };
  EXPECT_THAT(endDay({100, 20}, INT32_MAX), FieldsAre(0, 0));
  EXPECT_THAT(endDay({110, 15}, INT32_MAX + 40L), FieldsAre(15, 40));
  EXPECT_THAT(endDay({90, 50}, 1), FieldsAre(8, 20));
}

TEST(Growth, ThinningIsNeededWhenTomorrowWouldReachTheMinimum) {
  DbGrowthTracker tracker;
  tracker.Seed("t", 1, 9);
  DiskUsage usage{.FreeBytes = 10'000, .DatabaseBytes = 3000, .FileBytes = 4000, .PageSize = 100, .FreelistCount = 4};
  EXPECT_TRUE(tracker.NeedsThinning(usage, 7400));
  EXPECT_FALSE(tracker.NeedsThinning(usage, 7399));
  EXPECT_TRUE(tracker.NeedsThinning(usage, UINT64_MAX));
  usage.FreeBytes -= 9000;
  usage.FileBytes += 9000;  // A search keeps the write-ahead log large.
  EXPECT_FALSE(tracker.NeedsThinning(usage, 7399));
  usage.FileBytes = 3000;
  usage.FreeBytes = 0;
  EXPECT_TRUE(tracker.NeedsThinning(usage, 0));
  usage.FreelistCount = 11;
  EXPECT_FALSE(tracker.NeedsThinning(usage, UINT64_MAX));

  FixedPages unreadable(0, 0);
  EXPECT_THAT([&] { MeasureDiskUsage("db", unreadable); },
              ThrowsMessage<std::runtime_error>(HasSubstr("Thinning aborted")));
}

}  // namespace
}  // namespace test
