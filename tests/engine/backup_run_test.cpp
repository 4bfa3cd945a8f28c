// The backup run through the scripted host: its log lines, boxes, gates and results.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/host_shell.h"
#include "engine/copy_pass.h"
#include "engine_fixture.h"
#include "settings/item_folders.h"
#include "util/paths.h"

namespace vw {
namespace {

using ::testing::ElementsAre;
using vw::testing::Native;
using vw::testing::ReadFile;

// Combines the gtest base with the engine fixture; each test below changes its settings, scripted
// host and state, and writes files under its temporary source and target.
class BackupRunTest : public ::testing::Test, public testing::EngineFixture {};

TEST(ElapsedTextTest, UnitsAndThresholds) {
  struct Case {
    double seconds;
    const char* text;
  } cases[] = {{0, "0,00 s)."},     {100, "100,00 s)."}, {101, "1,68 min)."}, {142, "2,37 min)."},
               {500, "8,33 min)."}, {501, "0,14 h)."},   {-142, "2,37 min)."}};
  for (const Case& c : cases) EXPECT_EQ(ElapsedText(c.seconds), c.text) << c.seconds;
}

TEST_F(BackupRunTest, TargetSubfolderNames) {
  EngineContext context{settings, log, host, state};
  // Only letters and digits of the path are kept: the drive gives C, while blanks, dashes,
  // separators and non-ASCII bytes are dropped.
  EXPECT_EQ(MirrorFolderName("C:\\", false), "C");
  EXPECT_EQ(MirrorFolderName("D:\\Fotos 2013\\K\xc3\xa4se", false), "DFotos2013Kse");
  EXPECT_EQ(MirrorFolderName("/home/a b/x-y", false), "homeabxy");
  const std::string longName(300, 'a');
  // A 300-character name is kept whole, not shortened.
  EXPECT_EQ(MirrorFolderName("/" + longName, false), longName);
  NoteVeryLongMirrorName(context, "/" + longName);
  EXPECT_TRUE(Lines().empty());  // the note is a "show all actions" line
  settings.showActions = true;
  NoteVeryLongMirrorName(context, "/" + longName);
  // The note gives the name's length against the limit, 300 of 260.
  EXPECT_THAT(Lines(), ElementsAre("Note: Very long name " + longName + " (300/260)"));
  // With the second argument true there is no mirror subfolder name at all.
  EXPECT_EQ(MirrorFolderName("/data", true), "");
  const std::string t = Native(testing::kSeparator == '/' ? "/t" : "C:/t");
  EXPECT_EQ(MirrorFolderPath(t, "data"), t + testing::kSeparator + "data");
  // A trailing separator on the target is not doubled, and an empty name gives the target itself.
  EXPECT_EQ(MirrorFolderPath(t + testing::kSeparator, "data"), t + testing::kSeparator + "data");
  EXPECT_EQ(MirrorFolderPath(t, ""), t);
}

TEST_F(BackupRunTest, WithoutSubfolderFilesGoStraightIntoTheTarget) {
  settings.dontCreateDir = true;
  settings.synchronize = false;
  temp.WriteFile("src/a.txt", "a");
  ASSERT_TRUE(RunBackup());
  // Without synchronize there is no delete pass, and the backup list is read from the target root
  // because no subfolder is made.
  EXPECT_THAT(Lines(), ElementsAre("", "--- [" + source + "] BACKUP STARTED ---",
                                   "--- skip exceptions", "--- skip directory creation",
                                   "Generating source file list [" + source + "]..",
                                   "Generating backup file list [" + Native(target + "/") + "]..",
                                   "Checking for new and changed files..", "..1/1 files copied",
                                   "Backup ready (2,37 min)."));
  EXPECT_EQ(ReadFile(target + "/a.txt"), "a");
}

TEST_F(BackupRunTest, FirstRunMirrorsAndSecondRunFindsNothing) {
  temp.WriteFile("src/a.txt", "alpha");
  temp.WriteFile("src/sub/b.txt", "bravo!");
  // A 5 ns fraction is set so the test can see whether the copy keeps sub-second time.
  testing::SetMtime(source + "/a.txt", 1600000000, 5);
  // Windows keeps file times in steps of 100 ns: there the copy's time is the source's as kept.
  const long nanoseconds = testing::StatOf(source + "/a.txt").st_mtim.tv_nsec;
  EXPECT_EQ(nanoseconds, testing::kSeparator == '/' ? 5 : 0);
  const std::string before = settings.backupList[0].LastBackupText();

  ASSERT_TRUE(RunBackup());
  EXPECT_THAT(Lines(), ElementsAre("", "--- [" + source + "] BACKUP STARTED ---",
                                   "--- skip exceptions", "--- synchronize backup",
                                   "Generating source file list [" + source + "]..",
                                   "Generating backup file list [" + Mirror() + "]..",
                                   "Checking for files to delete from backup..",
                                   "Checking for new and changed files..", "..2/2 files copied",
                                   "Backup ready (2,37 min)."));
  EXPECT_EQ(ReadFile(Mirror() + "/a.txt"), "alpha");
  EXPECT_EQ(ReadFile(Mirror() + "/sub/b.txt"), "bravo!");
  // The copy's last-write time matches the source's as stored, down to the nanosecond.
  EXPECT_EQ(testing::StatOf(Mirror() + "/a.txt").st_mtim.tv_nsec, nanoseconds);
  EXPECT_NE(settings.backupList[0].LastBackupText(), before);
  // The new last-backup time has also been saved as the item's row in the settings file.
  EXPECT_NE(ReadFile(store.SettingsFilePath()).find(FormatBackupRow(settings.backupList[0])),
            std::string::npos);
  EXPECT_FALSE(state.running);
  EXPECT_EQ(state.ActiveBackupName(), "");

  ClearLog();
  ASSERT_TRUE(RunBackup());
  std::vector<std::string> lines = Lines();
  // On the second run the change check still runs, but no count line follows it because nothing
  // was copied.
  EXPECT_EQ(lines[lines.size() - 2], "Checking for new and changed files..");
  EXPECT_EQ(lines.back(), "Backup ready (2,37 min).");
}

TEST_F(BackupRunTest, ShowAllActionsAndTheChangeRule) {
  settings.showActions = true;
  settings.skipExceptions = false;
  settings.synchronize = false;
  temp.WriteFile("src/same.txt", "1234");
  temp.WriteFile("src/edited.txt", "abcd");
  temp.WriteFile("src/grown.txt", "longer");
  // The target copies go inside the mirror folder, whose path relative to the target is taken from
  // `Mirror()`.
  temp.WriteFile("tgt/" + Mirror().substr(target.size() + 1) + "/same.txt", "1234");
  temp.WriteFile("tgt/" + Mirror().substr(target.size() + 1) + "/edited.txt", "abcX");
  temp.WriteFile("tgt/" + Mirror().substr(target.size() + 1) + "/grown.txt", "long");
  // Within the 2-second tolerance: unchanged. A same-size edit one day later: copied.
  testing::SetMtime(source + "/same.txt", 1600000001);
  testing::SetMtime(Mirror() + "/same.txt", 1600000000);
  testing::SetMtime(source + "/edited.txt", 1600086400);
  testing::SetMtime(Mirror() + "/edited.txt", 1600000000);
  testing::SetMtime(source + "/grown.txt", 1600000000);
  testing::SetMtime(Mirror() + "/grown.txt", 1600000000);

  ASSERT_TRUE(RunBackup());
  const std::string edited = Native(source + "/edited.txt"), grown = Native(source + "/grown.txt");
  auto dayText = [](time_t s) { return DateTimeToText(FileTimeToDayNumber({s, 0})); };
  std::vector<std::string> lines = Lines();
  // The first seven lines are the header and the two listings, checked below; the rest is the copy
  // pass.
  std::vector<std::string> pass(lines.begin() + 7, lines.end());
  std::vector<std::string> expected = {
      "Checking for new and changed files..",
      "..file " + edited + " time is changed (" + dayText(1600000000) + " to " +
          dayText(1600086400) + ")",
      "..copying " + edited + " (4 Byte(s))",
      "..file " + grown + " size is changed (4 Byte(s) to 6 Byte(s))",
      "..copying " + grown + " (6 Byte(s))",
      "..2/2 files copied",
      "Backup ready (2,37 min)."};
  // Listing order decides which file comes first.
  if (pass[1].find("grown") != std::string::npos) {
    // When grown.txt was listed first, its two lines move ahead of edited.txt's two lines.
    std::rotate(expected.begin() + 1, expected.begin() + 3, expected.begin() + 5);
  }
  EXPECT_EQ(pass, expected);
  // With skipExceptions off there is no skip line in the header, and showActions adds the file
  // counts after each listing.
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 7),
            (std::vector<std::string>{
                "", "--- [" + source + "] BACKUP STARTED ---", "--- show all actions",
                "Generating source file list [" + source + "]..", "..found 3 files.",
                "Generating backup file list [" + Mirror() + "]..", "..found 3 files."}));
  // The same-size file that is a day newer was copied.
  EXPECT_EQ(ReadFile(Mirror() + "/edited.txt"), "abcd");
}

// Same size, last-write times some milliseconds apart, either copy the newer one: up to two
// seconds is the same file (no review line, no copy); a millisecond more is a change.
TEST_F(BackupRunTest, ChangeToleranceBoundary) {
  settings.showChanged = true;
  settings.synchronize = false;
  const struct {
    const char* name;
    std::int64_t sourceMs, backupMs;
    bool changed;
  } cases[] = {
      {"equal.txt", 0, 0, false},         {"2000-newer.txt", 2000, 0, false},
      {"2000-older.txt", 0, 2000, false}, {"2001-newer.txt", 2001, 0, true},
      {"2001-older.txt", 0, 2001, true},  {"2500-newer.txt", 2500, 0, true},
  };
  const std::string mirror = Mirror().substr(target.size() + 1);
  const time_t base = 1600000000;
  auto setTime = [&](const std::string& path, std::int64_t ms) {
    // Milliseconds are split into seconds and nanoseconds: 2001 ms gives base + 2 s and 1000000
    // ns.
    testing::SetMtime(path, base + ms / 1000, (ms % 1000) * 1000000);
  };
  for (const auto& c : cases) {
    setTime(temp.WriteFile(std::string("src/") + c.name, "new!"), c.sourceMs);
    setTime(temp.WriteFile("tgt/" + mirror + "/" + c.name, "old!"), c.backupMs);
  }
  // The review window is answered once with Continue, so the copy pass still runs.
  host.changesAnswers = {ChangesAnswer::Continue};

  ASSERT_TRUE(RunBackup());
  ASSERT_EQ(host.changesShown.size(), 1u);
  const std::vector<std::string>& review = host.changesShown[0];
  for (const auto& c : cases) {
    const std::string path = Native(source + "/" + c.name);
    const auto line = std::find_if(review.begin(), review.end(), [&](const std::string& l) {
      // The path is matched between blanks, so it must appear whole in the review line.
      return l.find(" " + path + " ") != std::string::npos;
    });
    EXPECT_EQ(line != review.end(), c.changed) << c.name;
    EXPECT_EQ(ReadFile(Mirror() + "/" + c.name), c.changed ? "new!" : "old!") << c.name;
  }
  // Three of the six cases are more than two seconds apart, and only those three are listed.
  EXPECT_EQ(review.size(), 3u);
}

// "Treat time differences of exactly one hour as unchanged" is for targets that store local
// times (FAT, exFAT); on this test's target an edit of the same size made an hour later is
// a change, listed and copied.
TEST_F(BackupRunTest, TheHourShiftRuleDoesNotHoldOnATargetThatStoresUniversalTimes) {
  settings.ignoreHourShift = true;
  settings.showChanged = true;
  settings.showActions = true;
  const time_t base = 1600000000;
  testing::SetMtime(temp.WriteFile("src/edited.txt", "new!"), base + 3600);
  testing::SetMtime(
      temp.WriteFile("tgt/" + Mirror().substr(target.size() + 1) + "/edited.txt", "old!"), base);
  host.changesAnswers = {ChangesAnswer::Continue};
  ASSERT_TRUE(RunBackup());
  ASSERT_EQ(host.changesShown.size(), 1u);
  // The review lists the file as changed, so the one-hour difference was not treated as unchanged
  // here.
  EXPECT_EQ(host.changesShown[0].size(), 1u);
  EXPECT_EQ(ReadFile(Mirror() + "/edited.txt"), "new!");
  EXPECT_THAT(Lines(),
              ::testing::Not(::testing::Contains(::testing::HasSubstr("taken as unchanged"))));
}

TEST_F(BackupRunTest, GuardsAndEarlyEnds) {
  // A run that starts with abort already set writes no line at all.
  state.abort = true;
  EXPECT_FALSE(RunBackup());
  EXPECT_TRUE(Lines().empty());
  state.abort = false;

  // A run started while another is running is refused without a line.
  state.running = true;
  EXPECT_FALSE(RunBackup());
  EXPECT_TRUE(Lines().empty());
  EXPECT_TRUE(state.running);  // the first run's state is left alone
  state.running = false;

  // A source and target that do not exist are reported with both paths after a blank line.
  EXPECT_FALSE(engine.Backup("x", source + "/other", target));
  EXPECT_THAT(Lines(), ElementsAre("", "Failed to locate S:" + source + "/other T:" + target));
  ClearLog();

  // With promptBefore the host window is restored first and then asked to confirm. Here the
  // confirmation is not given, so the run ends after the blank line.
  settings.promptBefore = true;
  EXPECT_FALSE(RunBackup());
  EXPECT_THAT(Lines(), ElementsAre(""));
  EXPECT_EQ(host.calls.back(), "confirm: Ready to start backup now?\r" + source);
  EXPECT_EQ(host.calls[host.calls.size() - 2], "restore");
  settings.promptBefore = false;
  ClearLog();

  // A listed item whose source or target folder is missing is skipped with a note, and running is
  // false afterwards.
  settings.backupList.push_back(BackupItem({temp / "gone", target, "Manual", "0:0:0"}, ""));
  EXPECT_FALSE(engine.Backup("gone", temp / "gone", target));
  EXPECT_EQ(Lines().back(), "Source folder [" + temp / "gone" + "] not available.. Skipping.");
  settings.backupList.push_back(BackupItem({source, temp / "nt", "Manual", "0:0:0"}, ""));
  EXPECT_FALSE(engine.Backup("nt", source, temp / "nt"));
  EXPECT_EQ(Lines().back(), "Target folder [" + temp / "nt" + "] not available.. Skipping.");
  EXPECT_FALSE(state.running);
}

TEST_F(BackupRunTest, FreeSpaceWarning) {
  settings.promptSpace = true;
  // A limit of twelve nines is far above any free space, so the warning is certain.
  settings.spaceLimit = WholeNumberSetting("999999999999");
  temp.WriteFile("src/a.txt", "a");
  // Answering yes to "Abort backup?" ends the run as a failure with an abort line.
  host.confirmAnswers = {true};
  EXPECT_FALSE(RunBackup());
  std::int64_t available = 0, total = 0;
  ASSERT_TRUE(DiskFreeSpace(target, available, total));
  // Other work on the machine (the package test writes over a hundred MB) may change the
  // free space between the run's look and this one; a wrong unit would be off 1024-fold.
  const std::string question = host.calls.back();
  const std::string before = "confirm: Only ", after = " MBytes free on target drive " +
                                                       target.substr(0, 1) + ". Abort backup?";
  ASSERT_EQ(question.substr(0, before.size()), before);
  ASSERT_GT(question.size(), before.size() + after.size());
  EXPECT_EQ(question.substr(question.size() - after.size()), after);
  const std::string figure =
      question.substr(before.size(), question.size() - before.size() - after.size());
  ASSERT_EQ(figure.find_first_not_of("0123456789"), std::string::npos) << figure;
  // The figure is in MBytes, available bytes / 1024 / 1024. The slack of 1024 absorbs other writes
  // but would not hide a wrong unit, which is 1024-fold off.
  EXPECT_NEAR(std::stoll(figure), available / 1024 / 1024, 1024);
  EXPECT_EQ(Lines().back(), "..Aborted by user.");

  ClearLog();
  // Answering no lets the backup go on and copy the file.
  host.confirmAnswers = {false};
  EXPECT_TRUE(RunBackup());
  EXPECT_EQ(ReadFile(Mirror() + "/a.txt"), "a");

  // No limit, no question.
  settings.spaceLimit = WholeNumberSetting("0");
  host.calls.clear();
  EXPECT_TRUE(RunBackup());
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(BackupRunTest, ReviewCancelRunsNeitherPass) {
  settings.showChanged = true;
  temp.WriteFile("src/new.txt", "n");
  temp.WriteFile("tgt/" + Mirror().substr(target.size() + 1) + "/old.txt", "o");
  // No answer is scripted, so the review is cancelled, yet the run still counts as finished.
  EXPECT_TRUE(RunBackup());
  ASSERT_EQ(host.changesShown.size(), 1u);
  EXPECT_THAT(host.changesShown[0],
              ElementsAre("File " + Native(source + "/new.txt") +
                              " does not exist on target (read time or size failed)",
                          "File " + Native(Mirror() + "/old.txt") + " does not exist on source"));
  std::vector<std::string> lines = Lines();
  EXPECT_THAT(std::vector<std::string>(lines.end() - 3, lines.end()),
              ElementsAre("..Skipped backing up " + source + " from modified files view.",
                          "..error(s) on checking changed files.", "Backup ready (2,37 min)."));
  // Neither pass ran: new.txt did not get its one byte, and old.txt was not deleted.
  EXPECT_EQ(testing::StatOf(Mirror() + "/new.txt").st_size, 0);
  EXPECT_EQ(ReadFile(Mirror() + "/old.txt"), "o");
}

TEST_F(BackupRunTest, ReviewReportsNewFoldersSoTheyAreCopied) {
  settings.showChanged = true;
  temp.WriteFile("src/a.txt", "a");
  ASSERT_TRUE(RunBackup());  // nothing in the target yet: the mirror folder itself is new
  host.changesAnswers = {ChangesAnswer::Continue};
  ASSERT_EQ(host.changesShown.size(), 1u);
  EXPECT_THAT(host.changesShown[0], ElementsAre("Directory " + Mirror() + " missing from target"));

  host.changesShown.clear();
  host.changesAnswers = {ChangesAnswer::Continue};
  ClearLog();
  ASSERT_TRUE(RunBackup());
  EXPECT_EQ(ReadFile(Mirror() + "/a.txt"), "a");

  // Identical trees: no window, both passes left out.
  temp.WriteFile("src/new/deep/c.txt", "c");
  host.changesShown.clear();
  host.changesAnswers = {ChangesAnswer::Continue};
  ClearLog();
  ASSERT_TRUE(RunBackup());
  // Only the newly missing folder is listed, not the mirror folder that exists by now.
  EXPECT_THAT(host.changesShown.back(),
              ElementsAre("Directory " + Native(Mirror() + "/new/deep") + " missing from target"));
  EXPECT_EQ(ReadFile(Mirror() + "/new/deep/c.txt"), "c");
  std::vector<std::string> lines = Lines();
  // The review's count line reports the one new file.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "..1 files differ."), lines.end());

  host.changesShown.clear();
  ClearLog();
  ASSERT_TRUE(RunBackup());
  EXPECT_TRUE(host.changesShown.empty());
  lines = Lines();
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "Checking for new and changed files.."),
            lines.end());
  EXPECT_EQ(std::find(lines.begin(), lines.end(), "Checking for files to delete from backup.."),
            lines.end());
}

TEST_F(BackupRunTest, SynchronizedDeletion) {
  settings.showActions = true;
  temp.WriteFile("src/keep.txt", "k");
  const std::string mirror = Mirror().substr(target.size() + 1);
  temp.WriteFile("tgt/" + mirror + "/keep.txt", "k");
  std::string gone = temp.WriteFile("tgt/" + mirror + "/gone.txt", "g");
  // A read-only file in the mirror must still be removed by the delete pass.
  testing::SetModeOf(gone, 0444);
  std::string outside = temp.WriteFile("outside.txt", "must stay");
  testing::LinkPlanter links;
  // A link in the mirror points to a file outside it. Deleting must remove the link and keep the
  // file it points to.
  ASSERT_TRUE(links.Plant(outside, Mirror() + "/link.txt"));
  testing::SetMtime(source + "/keep.txt", 1600000000);
  testing::SetMtime(Mirror() + "/keep.txt", 1600000000);

  const bool succeeded = RunBackup();
  EXPECT_EQ(ReadFile(outside), "must stay");
  EXPECT_FALSE(testing::Exists(gone));
  if (testing::UnderWine()) GTEST_SKIP() << testing::kWineKeepsHostLinks;
  ASSERT_TRUE(succeeded);
  std::vector<std::string> lines = Lines();
  auto at = std::find(lines.begin(), lines.end(), "Checking for files to delete from backup..");
  ASSERT_NE(at, lines.end());
  // The two deletion lines follow listing order, so they are sorted before they are compared.
  std::vector<std::string> deletions(at + 1, at + 3);
  std::sort(deletions.begin(), deletions.end());
  EXPECT_THAT(deletions, ElementsAre("..file " + Native(Mirror() + "/gone.txt") + " deleted",
                                     "..file " + Native(Mirror() + "/link.txt") + " deleted"));
  EXPECT_EQ(*(at + 3), "..2 files deleted from backup.");
  EXPECT_FALSE(testing::Exists(Mirror() + "/link.txt"));
}

TEST_F(BackupRunTest, EmptySourceKeepsTheBackup) {
  temp.WriteFile("tgt/" + Mirror().substr(target.size() + 1) + "/precious.txt", "p");
  // A source with no files would otherwise empty the whole backup; the run deletes nothing and
  // says so.
  ASSERT_TRUE(RunBackup());
  std::vector<std::string> lines = Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "..no files found in source " + source + ", nothing deleted from backup."),
            lines.end());
  EXPECT_EQ(ReadFile(Mirror() + "/precious.txt"), "p");
}

TEST_F(BackupRunTest, AbortDuringTheCopyPass) {
  for (int i = 0; i < 60; ++i) temp.WriteFile("src/f" + std::to_string(i), "x");
  // Every tenth progress report of a copy lets events run: the Abort button is pressed then.
  onPump = [this] { state.RequestAbort(AbortCause::User); };
  settings.autoArchive = true;
  settings.autoArchiveFolder = temp.MakeDir("archives");
  int archives = 0;
  // The archive action counts its calls; an interrupted copy must not call it.
  engine.SetAfterBackupActions(
      {[&](const std::vector<std::string>&) { return ++archives > 0; }, {}});
  EXPECT_TRUE(RunBackup());
  std::vector<std::string> lines = Lines();
  // The count line shows the copy stopped after 10 of the 60 files, and the run still ends with
  // its ready line.
  EXPECT_THAT(
      std::vector<std::string>(lines.end() - 3, lines.end()),
      ElementsAre("..copy interrupted by user.", "..error(s) while copying, 10/60 files copied",
                  "Backup ready (2,37 min)."));
  EXPECT_EQ(archives, 0);
  // Abort stays set: the next item is not started.
  EXPECT_FALSE(RunBackup());
}

// Unchanged files cost no look at the disk, and pending events still run before every 50th
// record, so the Abort button is heard during a long pass over them.
TEST_F(BackupRunTest, CopyPassLetsEventsRunEveryFiftyRecords) {
  EngineContext context{settings, log, host, state};
  // Events run before records 51, 101 and so on: 50 records give no pump, 51 and 100 give one, and
  // 101 gives two.
  const struct { int records, pumps; } cases[] = {{50, 0}, {51, 1}, {100, 1}, {101, 2}};
  for (const auto& c : cases) {
    FileInventory sourceList, targetList;
    sourceList.SetRoot(source + "/");
    targetList.SetRoot(target + "/");
    for (int i = 0; i < c.records; ++i) {
      const std::string name = "f" + std::to_string(i);
      // Both sides get the same time and size, so every record is unchanged and nothing is copied.
      ASSERT_TRUE(sourceList.Add(name, 0, 1, S_IFREG | 0644));
      ASSERT_TRUE(targetList.Add(name, 0, 1, S_IFREG | 0644));
    }
    host.pumps = 0;
    const CopyCounts counts = CopyNewAndChanged(context, sourceList, targetList, source, target);
    EXPECT_TRUE(counts.ok);
    EXPECT_EQ(counts.attempted, 0);
    EXPECT_EQ(host.pumps, c.pumps) << c.records << " records";
  }
  EXPECT_TRUE(Lines().empty());
}

TEST_F(BackupRunTest, AfterBackupActionsAndExceptions) {
  temp.WriteFile("src/a.txt", "a");
  settings.autoArchive = true;
  settings.removeOld = true;
  settings.autoArchiveFolder = temp / "no-archives";
  EXPECT_TRUE(RunBackup());
  // A missing archive folder is written to the log, but the run still succeeds.
  EXPECT_EQ(Lines().back(), "Archive folder doesn't exist " + temp / "no-archives");

  settings.autoArchiveFolder = temp.MakeDir("archives");
  std::vector<std::string> archived;
  int pruned = 0;
  engine.SetAfterBackupActions({[&](const std::vector<std::string>& folders) {
                                  archived = folders;
                                  return true;
                                },
                                [&] { return ++pruned > 0; }});
  ClearLog();
  EXPECT_TRUE(RunBackup());
  // The archive action receives the mirror folder, and pruning runs once after it.
  EXPECT_THAT(archived, ElementsAre(Mirror()));
  EXPECT_EQ(pruned, 1);

  settings.skipExceptions = false;
  // With skipExceptions off, an exception in an after-backup action turns the run into a failure
  // after its ready line.
  engine.SetAfterBackupActions(
      {[](const std::vector<std::string>&) -> bool { throw std::runtime_error("disk gone"); }, {}});
  ClearLog();
  host.calls.clear();
  EXPECT_FALSE(RunBackup());
  std::vector<std::string> lines = Lines();
  EXPECT_THAT(std::vector<std::string>(lines.end() - 3, lines.end()),
              ElementsAre("Backup ready (2,37 min).", "..exception: disk gone",
                          "Backup failed (2,37 min)."));
  // The host window is restored, and then an error box reports the exception.
  EXPECT_THAT(host.calls, ElementsAre("restore", "error: Exception during backup!"));
  // running is cleared even when the run ends with an exception.
  EXPECT_FALSE(state.running);
}

}  // namespace
}  // namespace vw
