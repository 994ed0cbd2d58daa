#include "db/database_file.h"

#include "database.h"
#include "support/unit_test.h"

namespace test {
namespace {

using Opening = UnitTest;

struct StridingClock : MovableClock {
  std::uint32_t TickMs() const override { return Elapsed += 15'000; }

  mutable std::uint32_t Elapsed = 0;
};

TEST_F(Opening, ALockIsWaitedForThirtySecondsUnlessClosingHasBegun) {
  const standin::Database other;
  other.Run("BEGIN EXCLUSIVE");
  for (const auto& [closing, lastTick] : {std::pair{false, 45'000}, {true, 15'000}}) {
    const StridingClock clock;
    database_connection connection;
    DbGrowthTracker tracker;
    EXPECT_FALSE(OpenDatabase("quillon.db", clock, closing, connection, tracker));
    EXPECT_EQ(clock.Elapsed, lastTick);
  }
  EXPECT_THAT(LogOf(Host, 50), AllOf(SizeIs(2), Each(MatchesRegex("100 .* - database is locked"))));
}

}  // namespace
}  // namespace test
