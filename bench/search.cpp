/*
 * Times one search through the plug-in against the same search in bare SQLite, over a log filled
 * directly with SQL before the plug-in starts.
 */
#include <stdexcept>

#include "bare.h"
#include "measurements.h"
#include "running_plugin.h"
#include "support/documents.h"

namespace bench {

Comparison SearchTime(int divisor) {
  constexpr int Rule = 3;
  constexpr std::int64_t Day = 86400;
  const int events = 500'000 / divisor;

  // A month of 16 sources. Each event has a metadata event at its begin and at its end, each with three pairs.
  const standin::ScratchFolder folder;
  standin::Database().CreateSchema();
  // With 500,000 events they begin about 5.2 seconds apart and last 2 seconds each. Source 3 gets
  // every sixteenth, so a day holds roughly 1,040 of its events.
  standin::Database().Run(test::Fill(
      "BEGIN; {} INSERT INTO LoggedSources SELECT i, NULL, {}+i*30*86400/{}, 0, {}+i*30*86400/{}+2, 0, 1, 18, 196608, "
      "1, 2, 1+i%16 FROM n;"
      "INSERT INTO MetadataEvent (EventID, Timestamp, Milliseconds, SourceID) SELECT LogID, BeginTimestamp+column1, 0, "
      "196866 FROM LoggedSources CROSS JOIN (VALUES (0), (2));"
      "INSERT INTO Metadata SELECT LogID, column1, column2 FROM MetadataEvent "
      "CROSS JOIN (VALUES ('Plate', 'QN 4711'), ('Speed', '42'), ('Class', 'van')); COMMIT",
      standin::WithNumbers(events), FirstTime, events, FirstTime, events));

  RunningPlugin plugin(0, /*logs=*/false);
  const std::int64_t start = FirstTime + 15 * Day;
  const std::string request = test::Search(start, start + Day, test::Rule(Rule));
  return MedianRun([&] {
    int rows = 0;
    // The counter adds up over all searches, so each run starts it afresh.
    plugin.Results = 0;
    const Comparison times{1000 * SecondsFor([&] { plugin.Host.Search(request); }),
                           1000 * SecondsFor([&] { rows = SearchBare(Rule, start, start + Day); })};
    // The bare query returns a row for each pair: two metadata events with three pairs make 6 rows
    // for one result of the plug-in. Finding no rows also fails, since an empty search would
    // measure nothing.
    if (rows == 0 || plugin.Results * 6 != rows) throw std::runtime_error("the two sides found different events");
    return times;
  });
}

}  // namespace bench
