// Removal of old archives: which files go, the summary lines, and the errors.
#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "archive/old_archives.h"
#include "common/archive_tools.h"
#include "common/temp_dir.h"
#include "logbook/log_book.h"
#include "util/datetime.h"

namespace vw::testing {
namespace {

namespace fs = std::filesystem;

// One minute as a fraction of a day, since Put takes ages in days.
constexpr double kMinute = 1.0 / 1440;

class ScheduleOldArchives : public ::testing::Test {
 protected:
  // log is declared after temp and settings, so both exist when its initializer uses them.
  ScheduleOldArchives() : log(settings, temp.MakeDir("data")) {
    settings.autoArchiveFolder = temp.MakeDir("archive");
    settings.showActions = true;
    struct timespec clock {};
    clock_gettime(CLOCK_REALTIME, &clock);
    // now is the current time as a day number. Put subtracts ages from it, and RemoveOldArchives
    // compares against it.
    now = FileTimeToDayNumber(clock);
  }

  // An archive whose last-write time lies `age` days before now.
  std::string Put(const std::string& name, double age) {
    std::string path = temp.WriteFile("archive/" + name, "zip");
    // If the conversion fails, the EXPECT records it and value_or sets a zero time, so the test
    // goes on.
    const std::optional<struct timespec> time = DayNumberToFileTime(now - age);
    EXPECT_TRUE(time.has_value());
    SetMtime(path, time.value_or(timespec{}).tv_sec, time.value_or(timespec{}).tv_nsec);
    return path;
  }
  // Log lines without their time stamps.
  std::vector<std::string> Lines() const { return Unstamped(log.Lines()); }

  TempDir temp;
  Settings settings;
  LogBook log;
  DayNumber now = 0;
};

// File names are names: "keep*" is not an archive because "*.zip" matches it the other way.
TEST_F(ScheduleOldArchives, NamesThatLookLikePatternsAreNotArchives) {
#ifdef _WIN32
  GTEST_SKIP() << "\"*\" and \"?\" cannot be part of a file name on Windows";
#endif
  // The names look like patterns, but only old*.zip ends in .zip and is removed.
  const std::string star = Put("keep*", 400), question = Put("notes.zi?", 400);
  const std::string old = Put("old*.zip", 400);
  ASSERT_TRUE(RemoveOldArchives(settings, log, now));
  EXPECT_TRUE(fs::exists(star));
  EXPECT_TRUE(fs::exists(question));
  EXPECT_FALSE(fs::exists(old));
}

TEST_F(ScheduleOldArchives, RemovesOnlyArchivesOlderThanTheLimit) {
  // Ages lie a minute over and an hour under 30 days, the limit these expectations imply. A file
  // dated 30 days and a minute ahead is removed too. Upper-case .ZIP counts; .txt, hidden and
  // nested files stay.
  const std::string old = Put("old.zip", 30 + kMinute);
  const std::string upper = Put("OLD2.ZIP", 45);
  const std::string future = Put("future.zip", -(30 + kMinute));
  const std::string young = Put("young.zip", 30 - 60 * kMinute);
  const std::string other = Put("old.txt", 400);
  const std::string hidden = Put(".hidden.zip", 400);
  const std::string nested = Put("sub/nested.zip", 400);

  ASSERT_TRUE(RemoveOldArchives(settings, log, now));
  std::vector<std::string> lines = Lines();
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "Checking for old files on " + settings.autoArchiveFolder + "..");
  // The three removal lines come in no fixed order, so both lists are sorted before comparing.
  std::vector<std::string> removals(lines.begin() + 1, lines.begin() + 4);
  std::sort(removals.begin(), removals.end());
  std::vector<std::string> expected = {"..file " + upper + " removed",
                                       "..file " + future + " removed",
                                       "..file " + old + " removed"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(removals, expected);
  EXPECT_EQ(lines[4], "..3 files removed");
  for (const std::string& gone : {old, upper, future}) EXPECT_FALSE(fs::exists(gone)) << gone;
  for (const std::string& kept : {young, other, hidden, nested})
    EXPECT_TRUE(fs::exists(kept)) << kept;
}

TEST_F(ScheduleOldArchives, ZeroOrANegativeLimitRemovesEveryArchive) {
  // A limit of 0 or below removes every archive, even one written half a second ago.
  for (const char* limit : {"0", "-5"}) {
    log.Clear();
    settings.removeOlderThan = WholeNumberSetting(limit);
    Put("a.zip", 0.5 / 86400);  // written half a second ago
    Put("b.zip", 2);
    ASSERT_TRUE(RemoveOldArchives(settings, log, now));
    EXPECT_EQ(Lines().back(), "..2 files removed") << limit;
    EXPECT_TRUE(fs::is_empty(settings.autoArchiveFolder)) << limit;
  }
}

TEST_F(ScheduleOldArchives, ReportsWhenNothingIsOldEnough) {
  // Even with showActions off, the checking line and the summary are logged.
  settings.showActions = false;
  Put("young.zip", 1);
  ASSERT_TRUE(RemoveOldArchives(settings, log, now));
  EXPECT_EQ(Lines(), (std::vector<std::string>{
                         "Checking for old files on " + settings.autoArchiveFolder + "..",
                         "..no files removed."}));
}

TEST_F(ScheduleOldArchives, ALimitThatIsNoNumberRemovesNothing) {
  // The empty string, a word, or a number followed by text all fail to convert. The step then
  // returns false and logs only this line, without the checking line.
  for (const char* limit : {"", "thirty", "30 days"}) {
    log.Clear();
    settings.removeOlderThan = WholeNumberSetting(limit);
    const std::string old = Put("old.zip", 400);
    EXPECT_FALSE(RemoveOldArchives(settings, log, now));
    EXPECT_EQ(Lines(),
              std::vector<std::string>{"..failed to convert days to remove setting to number"})
        << limit;
    EXPECT_TRUE(fs::exists(old));
  }
}

TEST_F(ScheduleOldArchives, FailedDeletionsAreCountedAndTheRestGoesOn) {
#ifdef _WIN32
  GTEST_SKIP() << "no switching users on Windows, nor owners and sticky folders";
#else
  if (geteuid() != 0) GTEST_SKIP() << "needs root to switch to the user nobody";
  // In a sticky folder the user nobody may delete its own archives only.
  const std::string own1 = Put("a.zip", 40), own2 = Put("b.zip", 40), roots = Put("c.zip", 40);
  // Only own1 and own2 change owner, so in the sticky folder the switched user can delete those
  // two but not roots.
  for (const std::string& path : {own1, own2}) ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
  // The outer folder is opened to everyone so the switched user can reach the archive folder,
  // which gets the sticky bit.
  chmod(temp.path().c_str(), 0777);
  chmod(settings.autoArchiveFolder.c_str(), 01777);
  EXPECT_TRUE(AsNobody({}, [&] {
    if (!RemoveOldArchives(settings, log, now)) return false;
    const std::vector<std::string> lines = Lines();
    return SameText(lines.back(), "..2 of 3 files was removed") &&
           std::count(lines.begin(), lines.end(), "..failed to delete " + roots) == 1;
  }));
  EXPECT_FALSE(fs::exists(own1));
  EXPECT_FALSE(fs::exists(own2));
  EXPECT_TRUE(fs::exists(roots));
#endif
}

TEST_F(ScheduleOldArchives, WhenNoDeletionSucceedsNoFilesAreRemoved) {
#ifdef _WIN32
  GTEST_SKIP() << "no switching users on Windows, nor owners and sticky folders";
#else
  if (geteuid() != 0) GTEST_SKIP() << "needs root to switch to the user nobody";
  const std::string a = Put("a.zip", 40), b = Put("b.zip", 40);
  chmod(temp.path().c_str(), 0777);
  // 0755 lets the switched user list the folder but not delete from it, so both deletions fail.
  chmod(settings.autoArchiveFolder.c_str(), 0755);
  EXPECT_TRUE(AsNobody({}, [&] {
    if (!RemoveOldArchives(settings, log, now)) return false;
    const std::vector<std::string> lines = Lines();
    return SameText(lines.back(), "..no files removed.") &&
           std::count_if(lines.begin(), lines.end(), [](const std::string& line) {
             return line.rfind("..failed to delete ", 0) == 0;
           }) == 2;
  }));
  EXPECT_TRUE(fs::exists(a) && fs::exists(b));
#endif
}

TEST_F(ScheduleOldArchives, AnUnreadableListingEntryEndsTheStepWithItsError) {
  // The semicolon splits this entry. Its remainder "name.zip" fails as a number, as the expected
  // message shows.
  const std::string odd = Put("odd;name.zip", 400);
  try {
    (void)RemoveOldArchives(settings, log, now);  // it throws
    FAIL() << "no error raised";
  } catch (const std::runtime_error& error) {
    EXPECT_EQ(std::string(error.what()),
              "Internal error:\rname.zip\ris not valid floating point value.");
  }
  // The error ends the step right after the checking line, and the file is left in place.
  EXPECT_EQ(Lines(), std::vector<std::string>{"Checking for old files on " +
                                              settings.autoArchiveFolder + ".."});
  EXPECT_TRUE(fs::exists(odd));
}

}  // namespace
}  // namespace vw::testing
