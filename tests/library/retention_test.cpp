/*
 * Checks which logged rows a purge deletes and which ones bookmarks protect, both by age and when
 * thinning for free disk space. Rows are written straight into the database with a chosen rule and
 * age, then bookmarks arrive as cases and a changed age limit sets off the purge. Each helper that
 * purges waits for a marker row, since the work is done on the worker's thread. Tests about timing
 * use a gate or an observer to hold the worker or the pump at a known log line while something
 * else arrives.
 */
#include "library/library_test.h"

namespace test {
namespace {

namespace fs = std::filesystem;

// Lays out a database with old rows before the plugin starts and offers the steps that the tests
// share: log, bookmark, purge, wait and read back what is left.
class Retention : public LibraryTest {
 protected:
  Retention() {
    WriteConfiguration(Event("ID='1' Log='1'", Rule(9)));
    Database().CreateSchema();
    // Ids start above 32 bits, so code that cut them short would delete or protect the wrong rows.
    // The two tables start at different numbers, so an id of one cannot pass for an id of the
    // other.
    Query("INSERT INTO sqlite_sequence VALUES ('LoggedSources', 5000000000), ('MetadataEvent', 6000000000)");
  }

  // Logs an event with an action and one metadata pair for each row of the select: the rule, and the days ago.
  void Log(const std::string& select) const {
    // The metadata source is one packed number: 196608 + 1 * 256 + 2 = 196866, plus the rule in
    // the bits from 28 up, as a signed 32-bit value. Rule 7 gives 1879245058 and still fits; rule
    // 9 gives 2416115970, from which 4294967296 is taken to leave -1878851326. Actions and pairs
    // are rebuilt for the whole tables, so Log may be called more than once.
    Query(
        Fill("BEGIN; CREATE TEMP TABLE t (rule, days); INSERT INTO t {};"
             "INSERT INTO LoggedSources (BeginTimestamp, EndTimestamp, SrcParmsType, SrcPluginID, SrcDeviceNumber, "
             "SrcInputNumber, SrcSuppNumber) SELECT {}-days*86400, {}-days*86400, 18, 196608, 1, 2, rule FROM t;"
             "INSERT INTO MetadataEvent (Timestamp, SourceID) SELECT {}-days*86400, "
             "(rule<<28) + 196866 - (rule>7)*4294967296 FROM t;"
             "DELETE FROM LoggedActions; INSERT INTO LoggedActions (SrcLogID) SELECT LogID FROM LoggedSources;"
             "DELETE FROM Metadata; INSERT INTO Metadata SELECT LogID, 'key', 'value' FROM MetadataEvent; COMMIT",
             select, Now, Now, Now));
  }

  std::string Covering(const std::string& id, int fromDaysAgo, int toDaysAgo, const std::string& resources) const {
    // The first number is the older end, so it must be the larger one. Both ends belong to the
    // range: 45 to 40 covers rows of exactly 45 and 40 days.
    return Bookmark(id, Now - fromDaysAgo * Day, Now - toDaysAgo * Day, resources);
  }

  // Delta is 0 because cases come as a complete list: what is not named again is no longer
  // protected, and an empty Cases element ends all protection.
  void SendCases(const std::string& cases) { Host.Configure("<hxRoot Delta='0'>" + cases + "</hxRoot>"); }

  // Returns when the worker has done all that it has been given, for which it logs a row that tests ignore.
  void WaitForWorker() {
    // The number grows with each call, so the marker of an earlier wait cannot satisfy this one.
    Host.Alarm(RuleAlarm(0, true, Now, Pair("marker", std::to_string(++Markers))));
    ASSERT_TRUE(Becomes(Fill("SELECT count(*) FROM Metadata WHERE Metaname='marker' AND Metavalue='{}'", Markers), 1));
  }

  void Purge(int maximumAge, const std::string& more = "") {
    // The new age limit sets off a purge, and the marker sent after it is written when that purge
    // is over, so callers can check the tables right away.
    Host.Configure(Delta("", Fill("MaximumLogAge='{}' {}", maximumAge, more)));
    WaitForWorker();
  }

  // The ages of the rows that are left, after checking that all four tables agree on them.
  Texts DaysLeft() const {
    const Texts events = Query(Fill("SELECT ({}-BeginTimestamp)/86400 FROM LoggedSources", Now));
    // 196866 is the packed source of rule 0, which the markers use, so they do not count as rows
    // that are left. Both lists are in the order of logging, not of age.
    EXPECT_TRUE(events == Query(Fill("SELECT ({}-Timestamp)/86400 FROM MetadataEvent WHERE SourceID!=196866", Now)));
    EXPECT_TRUE(Query("SELECT LogID FROM LoggedSources") == Query("SELECT SrcLogID FROM LoggedActions ORDER BY 1"));
    EXPECT_TRUE(Query("SELECT LogID FROM MetadataEvent ORDER BY LogID") == Query("SELECT LogID FROM Metadata"));
    return events;
  }

  Texts SizeReports() const {
    Texts reports = Plain(Received.Texts(Channel::Status));
    // Relay commands share this channel, so anything that does not start with a Cases element is
    // dropped.
    std::erase_if(reports, [](const std::string& report) { return !report.starts_with("<Cases"); });
    return reports;
  }

  // Notes the size of the write-ahead log at each of the two lines that end a step of a purge.
  void WatchLogSizes() {
    Received.Observe([this](const Message& message) {
      if (message.Text.ends_with(" complete")) LogSizes.push_back(fs::file_size("quillon.db-wal"));
    });
  }

  int Markers = 0;
  std::vector<std::uintmax_t> LogSizes;
};

TEST_F(Retention, OldRowsGoAndYoungOnesStayInWhateverOrderTheyWereLogged) {
  // The ids do not follow the ages, so a purge that deleted up to some id would take young rows
  // too. With a limit of 30 the rows of 30, 31 and 9000 days go: the limit itself counts as
  // expired.
  Log("VALUES (1,31), (1,29), (1,1), (1,9000), (1,2), (1,30)");
  Start();
  Purge(30);
  EXPECT_THAT(DaysLeft(), ElementsAre("29", "1", "2"));
  EXPECT_THAT(LogOf(Received), IsSupersetOf({"25 Purged 3 expired event logs (3 corresponding targets).",
                                             "25 Purged 3 expired metadata events (3 data entries).",
                                             "25 Cleaning database (vacuum)", "25 Database vacuum complete"}));
  EXPECT_THAT(LogOf(Received, 50), IsEmpty());
}

TEST_F(Retention, BookmarkedRowsSurvivePurgesAndARestartEvenWhenLoggedLater) {
  Log("VALUES (9,50), (9,45), (9,40), (1,45), (9,39)");
  Start();
  // The bookmark names event 1, which stands for the sources of that event, here rule 9. So the
  // row of rule 1 is not covered although its 45 days are in range, and the row of 39 days is just
  // outside.
  SendCases(Cases("c", Covering("b", 45, 40, "<Event ID='1'/>")));
  ASSERT_TRUE(Received.WaitFor("SizeKB"));
  // This row is logged after the bookmark was worked out, so protection has to be determined again
  // when purging. Its 112 bytes leave the size at 1 KB, hence still a single report.
  Log("VALUES (9,42)");
  Purge(30);
  EXPECT_THAT(DaysLeft(), ElementsAre("45", "40", "42"));
  EXPECT_THAT(SizeReports(), SizeIs(1));

  Finish();
  Start();
  // No cases were sent since the restart, so the protection must come from the stored ones.
  Purge(20);
  EXPECT_THAT(DaysLeft(), ElementsAre("45", "40", "42"));
  SendCases("<Cases/>");
  Purge(10);
  EXPECT_THAT(DaysLeft(), IsEmpty());
}

TEST_F(Retention, ABookmarkMayCover100000RowsAndNameThousandsOfSources) {
  // Every 1001st row gets rule 1, which is 100 of the 100100. Those are not bookmarked and go, and
  // 100000 stay.
  Log(WithNumbers(100'100) + "SELECT CASE WHEN i%1001=0 THEN 1 ELSE 9 END, 40 FROM n");
  Start();
  std::string sources = Rule(9);
  for (int id = 1; id <= 2000; ++id)
    sources += Fill("<AccessDevices ID='7'><Device Number='1'><Input ID='{}'/></Device></AccessDevices>", id);
  SendCases(Cases("c", Covering("b", 41, 39, sources)));
  Purge(30);
  EXPECT_EQ(DaysLeft().size(), 100'000);
  // 100000 * 112 bytes / 1024 = 10937.5, rounded up.
  EXPECT_THAT(SizeReports(), ElementsAre(HasSubstr("SizeKB='10938'")));  // 80 + 24 + 8 bytes each
}

TEST_F(Retention, NoRowGoesBeforeTheStoredCasesAreApplied) {
  Log("VALUES (1,40)");
  // Open is left out, so the stored cases have not been applied and the plugin cannot know what is
  // protected. The purge runs to its end but deletes nothing.
  Host.Load();
  Host.StartWorker();
  Host.StartPump();
  Purge(30);
  EXPECT_EQ(Received.Count("Purge complete"), 1);
  EXPECT_THAT(DaysLeft(), SizeIs(1));
}

TEST_F(Retention, NoRowGoesWhileTheProtectionIsIncomplete) {
  Log("VALUES (1,40)");
  Start();
  // Without this column the query for the bookmarked rows fails. The row of rule 1 is outside the
  // bookmark and would otherwise go, but with protection unknown it has to stay.
  Query("ALTER TABLE LoggedSources RENAME COLUMN SrcSuppNumber TO Broken");
  SendCases(Cases("c", Covering("b", 2, 1, Rule(9))));
  Purge(30);
  EXPECT_THAT(DaysLeft(), SizeIs(1));
  EXPECT_THAT(LogOf(Received), Contains("75 Failed to determine bookmarked event ids"));
  // A failed query must not be reported as a bookmark that covers nothing.
  EXPECT_EQ(Received.Count("Successfully bookmarked 0 events"), 0);
}

TEST_F(Retention, SizesAreReportedWhenTheyOrTheirCasesChange) {
  Log(WithNumbers(10) + "SELECT 9, 5 FROM n");
  Start();
  const auto reportsAfter = [&](const std::string& cases) {
    Received.Clear();
    SendCases(cases);
    WaitForWorker();
    return SizeReports();
  };
  const std::string bookmarks = Covering("b", 6, 4, Rule(9)) + Covering("a", 6, 4, "<Event ID='77'/>");
  // Ten rows take 800 + 320 = 1120 bytes, which rounds up to 2 KB. Bookmark a names an event that
  // is not configured and so has size 0. The report lists them by id, not in the order sent.
  const std::string sizes = "<Bookmark ID='a' SizeKB='0'/><Bookmark ID='b' SizeKB='2'/></Case></Cases>";
  EXPECT_THAT(reportsAfter(Cases("one", bookmarks)), ElementsAre("<Cases ID='655360'><Case ID='one'>" + sizes));
  EXPECT_THAT(
      LogOf(Received),
      IsSupersetOf({"25 Successfully bookmarked 10 events for bookmark (b). Bookmark Size = 800 bytes",
                    "25 Successfully bookmarked 10 event metadata for bookmark (b). Bookmark Size = 320 bytes"}));
  EXPECT_THAT(reportsAfter(Cases("one", bookmarks)), IsEmpty());
  EXPECT_THAT(reportsAfter(Cases("two", bookmarks)), ElementsAre("<Cases ID='655360'><Case ID='two'>" + sizes));
  // Moving the bookmarks to another case changes the report but not what they cover, so the sizes
  // are not worked out again.
  EXPECT_EQ(Received.Count("Successfully bookmarked"), 0);
  // If this delta were applied it would remove the cases, and sending them again below would count
  // as a change and give a report.
  Host.Configure("<hxRoot Delta='1'><Cases/></hxRoot><!-- cases never come as a delta -->");
  EXPECT_THAT(reportsAfter(Cases("two", bookmarks)), IsEmpty());
  EXPECT_THAT(reportsAfter(Cases("two", "<Bookmark ID='b' Delete='1'/>")), ElementsAre("<Cases ID='655360'/>"));
}

TEST_F(Retention, ThinningTakesTheOldestAndPassesOverBookmarkedRows) {
  // There are 1000 rows for each day from 20 down to 1. Rows 1 to 4000, of 20 to 17 days, have
  // rule 9 and are bookmarked.
  Log(WithNumbers(20'000) + "SELECT CASE WHEN i<=4000 THEN 9 ELSE 1 END, 20-(i-1)/1000 FROM n");
  Start();
  SendCases(Cases("c", Covering("b", 30, 0, Rule(9))));
  // No disk has this much free space, so thinning is required, while the age limit of 100 days
  // removes none of these rows.
  Purge(100, "MinimumFreeBytes='1e300'");
  const Texts left = DaysLeft();
  EXPECT_EQ(std::ranges::count(left, "20") + std::ranges::count(left, "17"), 2000);
  // The 1053 rows taken are the oldest without a bookmark: the 1000 of day 16, then 53 of day 15.
  // The younger day 10 is untouched.
  EXPECT_EQ(std::ranges::count(left, "16"), 0);
  EXPECT_EQ(std::ranges::count(left, "10"), 1000);
  EXPECT_THAT(LogOf(Received), Contains("25 Quillon Database thinning required. Removing first 1053 records from "
                                        "LoggedSources and 1053 from MetadataEvent"));
}

TEST_F(Retention, ThinningEndsWhenOnlyBookmarkedRowsAreLeft) {
  Log(WithNumbers(20) + "SELECT 9, i FROM n");
  Start();
  SendCases(Cases("c", Covering("b", 30, 0, Rule(9))));
  Purge(100, "MinimumFreeBytes='1e300'");
  EXPECT_THAT(DaysLeft(), SizeIs(20));
  EXPECT_THAT(LogOf(Received, 50),
              Contains("50 No more records found for thinning in the database.  Unable to thin further"));
}

TEST_F(Retention, ABookmarkThatArrivesDuringAPurgeIsHonouredByItsThinning) {
  // This row is past the limit of 100 days, so the purge has something to delete by age before it
  // comes to thinning.
  Log("VALUES (9,200)");
  Log(WithNumbers(20) + "SELECT 9, i FROM n");
  Start();
  Gate worker(Received, "Database vacuum complete");
  Host.Configure(Delta("", "MaximumLogAge='100' MinimumFreeBytes='1e300'"));
  ASSERT_TRUE(Received.WaitFor("Database vacuum complete"));
  SendCases(Cases("c", Covering("b", 30, 0, Rule(9))));
  // The pump must have taken the bookmark before the worker goes on, or the thinning could start
  // without it and the result would depend on timing.
  WaitForPump();
  worker.Open();
  WaitForWorker();
  EXPECT_THAT(DaysLeft(), SizeIs(20));
}

TEST_F(Retention, ABookmarkThatArrivesWhileTheProtectionIsWorkedOutKeepsItsRows) {
  Log("VALUES (9,50), (8,45), (1,40)");
  Start();
  const std::string first = Covering("a", 60, 0, Rule(9));
  SendCases(Cases("c", first));
  ASSERT_TRUE(Received.WaitFor("SizeKB"));
  // Drops the lines of the first calculation, so that the wait below can only be met by the one
  // that the purge makes.
  Received.Clear();
  Gate worker(Received, "Successfully bookmarked");
  Host.Configure(Delta("", "MaximumLogAge='30'"));
  ASSERT_TRUE(Received.WaitFor("Successfully bookmarked"));
  // The worker is held after working out the protection for the first bookmark alone. If the purge
  // went on with that result, the row of rule 8 would be lost.
  SendCases(Cases("c", first + Covering("b", 60, 0, Rule(8))));
  WaitForPump();
  worker.Open();
  WaitForWorker();
  EXPECT_THAT(DaysLeft(), ElementsAre("50", "45"));
}

TEST_F(Retention, NoDeletionIsCommittedBetweenSavingCasesAndApplyingThem) {
  Log("VALUES (9,50), (1,40)");
  Start();
  // A save that fails is logged, which lets the test hold the pump inside it while the purge goes on.
  Received.Observe([&](const Message& message) {
    if (message.Text.starts_with("Purging expired")) {
      // A folder that has the name of the pending file makes the save fail, as it cannot be
      // written as a file.
      fs::create_directory("quillon.xml.pending");
      SendCases(Cases("c", Covering("b", 60, 0, Rule(9))));
      EXPECT_TRUE(Received.WaitFor("Failed to save"));
    } else if (message.Text.starts_with("Failed to save")) {
      // The result is ignored on purpose: a purge that waits for the cases lets the 300
      // milliseconds run out, while one that does not would commit now and lose the row of 50
      // days.
      Received.WaitFor("Purge complete", 1, std::chrono::milliseconds(300));
    }
  });
  Purge(30);
  Host.Stop();
  EXPECT_THAT(DaysLeft(), ElementsAre("50"));
}

TEST_F(Retention, BookmarksThatNeverStopChangingLetNoDeletionThroughAndEndThePurge) {
  Log("VALUES (1,40)");
  Start();
  int day = 1;
  SendCases(Cases("c", Covering("b", day, 0, Rule(9))));
  WaitForWorker();  // A daily purge that is due is over then, too.
  Received.Observe([&](const Message& message) {
    // Once the vacuum is mentioned the deleting is over. Without this check the answer to each
    // calculation would cause another one, without end.
    if (!message.Text.starts_with("Successfully bookmarked 0 events") || Received.Count("vacuum") != 0) return;
    // The larger day makes the bookmark differ from the one just worked out, so the purge finds
    // its result outdated again.
    SendCases(Cases("c", Covering("b", ++day, 0, Rule(9))));
    WaitForPump();
  });
  Purge(30);
  Host.Stop();
  EXPECT_THAT(DaysLeft(), SizeIs(1));
  EXPECT_THAT(LogOf(Received, 50), Contains("50 Purge cut short: the bookmarks keep changing"));
}

TEST_F(Retention, APurgeOfManySlicesIsReportedOnceAndGivesBackTheRoomOfItsLog) {
  // One row in each 1201 is a day old, which makes 10 that stay, spread out so that several slices
  // have one to pass over.
  Log(WithNumbers(12'010) + "SELECT 1, CASE WHEN i%1201=600 THEN 1 ELSE 40 END FROM n");
  // Moves the first action to the end and puts a late one in its place, so that the order of
  // actions no longer follows that of the events. Row 1 has to be moved first to free its number.
  Query("UPDATE LoggedActions SET rowid=20000 WHERE rowid=1; UPDATE LoggedActions SET rowid=1 WHERE rowid=11000");
  WatchLogSizes();
  Start();
  Purge(30);
  EXPECT_THAT(DaysLeft(), SizeIs(10));
  // The write-ahead log is empty both after the vacuum and at the end of the purge, so its room
  // has been given back.
  EXPECT_THAT(LogSizes, ElementsAre(0, 0));
  EXPECT_THAT(LogOf(Received), IsSupersetOf({"25 Purged 12000 expired event logs (12000 corresponding targets).",
                                             "25 Purged 12000 expired metadata events (12000 data entries)."}));
  // One line for events and one for metadata, each with the total, not a pair for each slice.
  EXPECT_EQ(Received.Count("Purged"), 2);
}

TEST_F(Retention, ASliceThatFailsLeavesThoseBeforeItDeleted) {
  Log(WithNumbers(12'000) + "SELECT 1, 40 FROM n");
  // Ids start after 6000000000, so this is the 11000th metadata event. Its slice is rolled back as
  // a whole and the purge ends, leaving rows 10001 to 12000.
  Query("CREATE TRIGGER t BEFORE DELETE ON Metadata WHEN old.LogID=6000011000 BEGIN SELECT RAISE(ABORT, 'no'); END");
  WatchLogSizes();
  Start();
  Purge(30);
  EXPECT_THAT(DaysLeft(), SizeIs(2000));
  EXPECT_THAT(LogSizes, ElementsAre(0, 0));
  EXPECT_THAT(LogOf(Received), Contains("25 Purged 10000 expired event logs (10000 corresponding targets)."));
}

TEST_F(Retention, AReaderDoesNotHoldUpAPurgeAndTheLogIsEmptiedWhenItHasGone) {
  Log("VALUES (1,40), (1,1)");
  Start();
  const Database reader;
  // In SQLite a plain BEGIN does not yet hold a snapshot; the SELECT does, and from then on the
  // write-ahead log cannot be emptied.
  reader.Run("BEGIN; SELECT count(*) FROM LoggedSources");
  Purge(30);
  EXPECT_THAT(DaysLeft(), ElementsAre("1"));
  EXPECT_GT(fs::file_size("quillon.db-wal"), 0);
  reader.Run("COMMIT");
  // The search gives the plugin something to do after the reader has gone, upon which the log is
  // emptied.
  Host.Search(Search(0, 1, Rule(1)));
  EXPECT_TRUE(Eventually([] { return fs::file_size("quillon.db-wal") == 0; }));
}

TEST_F(Retention, CloseEndsTheWorkOnBookmarksAndWhatAPurgeWouldDoAfterIt) {
  Log("VALUES (1,40)");
  for (const bool purging : {false, true}) {
    Received.Clear();
    Start();  // The second time it finds the cases stored.
    if (purging) {
      // The stored cases are worked out when the plugin starts. Waiting for that and clearing its
      // lines makes the gate below catch the calculation of the purge.
      ASSERT_TRUE(Received.WaitFor("SizeKB"));
      Received.Clear();
    }
    Gate worker(Received, "event metadata for bookmark");
    SendCases(Cases("c", Covering("a", 2, 1, Rule(9)) + Covering("b", 2, 1, Rule(9))));
    if (purging) Host.Configure(Delta("", "MaximumLogAge='30'"));
    ASSERT_TRUE(Received.WaitFor("event metadata for bookmark"));
    // Close begins while the worker is held at the first of two bookmarks, so the second one and
    // the deleting are still ahead and must not happen.
    auto close = BeginClose();
    worker.Open();
    close.wait();
    Host.Stop();
    // Each also accepts an empty log, so the line may be absent, but no other may appear.
    EXPECT_THAT(LogOf(Received), Each("25 Purge complete"));
    EXPECT_THAT(DaysLeft(), SizeIs(1));
  }
}

TEST_F(Retention, ThinningFindsTheFileBehindAChainOfLinks) {
  Log(WithNumbers(20) + "SELECT 1, i FROM n");
  fs::rename("quillon.db", "real.db");
  fs::create_symlink("real.db", "link.db");
  fs::create_symlink("link.db", "quillon.db");
  Start();
  Purge(100, "MinimumFreeBytes='1e300'");
  // The oldest row is 20 days old and the limit is 100, so a missing row proves that thinning
  // measured the free space through the links.
  EXPECT_THAT(DaysLeft(), SizeIs(Lt(20)));
}

TEST_F(Retention, APurgeThatFailsHalfwayDeletesNothing) {
  Log("VALUES (1,40)");
  Query("CREATE TRIGGER t BEFORE DELETE ON Metadata BEGIN SELECT RAISE(ABORT, 'no'); END");
  Start();
  Purge(30);
  // The trigger lets the metadata fail, yet the event and its action must be back as well, which
  // DaysLeft checks by comparing the four tables.
  EXPECT_THAT(DaysLeft(), SizeIs(1));
  EXPECT_THAT(LogOf(Received), Contains("75 Failed database operation: purging rows - no."));
}

TEST_F(Retention, OnlyExpiredFilesThatWereMovedAsideAreDeleted) {
  const Texts expired = {"quillon.db.1600000000", "quillon.db-wal.1600000000", "quillon.db-shm.1600000000"};
  // Near misses of the name: another separator, something after the digits, a letter where the dot
  // belongs, no digits, or another file's name. They are as old as the expired ones, so only the
  // name saves them.
  const Texts foreign = {"quillon.db-20240101", "quillon.db.1600000000.zip", "quillon.db-wal_1", "quillonxdb.1",
                         "quillon.db.",         "quillon.xml.1600000000"};
  for (const Texts& names : {expired, foreign}) {
    for (const std::string& name : names) {
      WriteFile(name, "");
      fs::last_write_time(name, fs::file_time_type::clock::now() - std::chrono::days(31));
    }
  }
  // The name fits but the file has just been written, so age is judged by the write time and not
  // by the number in the name.
  WriteFile("quillon.db.1600000001", "recent");
  Start();
  Purge(30);
  for (const std::string& name : expired) EXPECT_FALSE(fs::exists(name)) << name;
  for (const std::string& name : foreign) EXPECT_TRUE(fs::exists(name)) << name;
  EXPECT_TRUE(fs::exists("quillon.db.1600000001"));
}

}  // namespace
}  // namespace test
