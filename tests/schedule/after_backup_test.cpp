// The archive and the removal of old archives at the end of a real backup run.
#include <gtest/gtest.h>

#include <filesystem>

#include "common/archive_tools.h"
#include "common/file_tools.h"
#include "common/log_lines.h"
#include "common/mirror_name.h"
#include "common/scripted_host.h"
#include "common/temp_dir.h"
#include "engine/backup_engine.h"
#include "schedule/after_backup.h"
#include "schedule/scheduler.h"
#include "settings/backup_items.h"
#include "settings/settings_store.h"
#include "util/paths.h"
#include "util/text.h"
#include "util/unique_fd.h"

namespace vw::testing {
namespace {

namespace fs = std::filesystem;

// The entries of a ZIP archive as the unzip tool lists them: a reader nobody here wrote.
std::string ZipListing(const std::string& archive) {
  return RunCommand("unzip -l " + Quoted(archive)).output;
}

class ScheduleAfterBackup : public ::testing::Test {
 protected:
  ScheduleAfterBackup()
      : source(temp.MakeDir("src")),
        target(temp.MakeDir("tgt")),
        store(temp.MakeDir("data") + "/"),
        log(settings, temp / "data"),
        engine(settings, store, log, host, state),
        creator(settings, log, host, state) {
    settings.backupList = {BackupItem({source, target, "Manual", "1:00:00"}, "")};
    // Archiving after a run is on, into a folder of its own, and with no date or time added the
    // archive's name is fixed, so Archive() can predict it.
    settings.autoArchive = true;
    settings.autoArchiveFolder = temp.MakeDir("archive");
    settings.addDateTimeToArchive = false;
    // Pruning removes files in the archive folder older than 30, which the 40-day-old file in the
    // first test exceeds.
    settings.removeOld = true;
    settings.removeOlderThan = WholeNumberSetting("30");
    // The after-backup actions share this fixture's creator, settings and log, so their lines land
    // in the log that Tail() reads.
    engine.SetAfterBackupActions(MakeAfterBackupActions(creator, settings, log));
    // The first call returns 0 and every later one 142, so a run always lasts 142 seconds, which
    // the log shows as 2,37 min (142 / 60).
    engine.SetElapsedClock([calls = 0]() mutable { return calls++ == 0 ? 0.0 : 142.0; });
    temp.WriteFile("src/a.txt", "alpha");
    temp.WriteFile("src/sub/b.txt", "beta");
  }

  std::string Archive() const {
    // The expected archive path: the archive folder, the mirror name of the source under the
    // target, and .zip.
    return settings.autoArchiveFolder + kSeparator + MirrorNameOf(target + "/" + source) + ".zip";
  }
  std::vector<std::string> Tail(std::size_t count) const {
    std::vector<std::string> lines = Unstamped(log.Lines());
    // Clamping to the log's size keeps the start iterator from going before begin when fewer than
    // count lines were logged.
    return {lines.end() - static_cast<long>(std::min(count, lines.size())), lines.end()};
  }

  TempDir temp;
  std::string source, target;
  Settings settings;
  SettingsStore store;
  LogBook log;
  ScriptedHost host;
  RunState state;
  BackupEngine engine;
  ArchiveCreator creator;
};

TEST_F(ScheduleAfterBackup, ARunArchivesItsMirrorAndPrunesOldArchives) {
  const std::string old = temp.WriteFile("archive/old.zip", "old");
  // Forty days back is past the 30-day limit, so pruning must remove it and report one file.
  SetMtime(old, time(nullptr) - 40 * 86400);
  ASSERT_TRUE(engine.Backup(source, source, target));
  // The last five lines come in order: the backup done, the archive made with its size, then the
  // pruning and its count, so archiving comes before pruning.
  EXPECT_EQ(Tail(5), (std::vector<std::string>{
                         "Backup ready (2,37 min).", "Creating archive " + Archive() + "..",
                         "..ready  (" + FormatSize(FileSizeOf(Archive())) + ").",
                         "Checking for old files on " + settings.autoArchiveFolder + "..",
                         "..1 files removed"}));
  EXPECT_FALSE(fs::exists(old));
  const std::string listing = ZipListing(Archive());
  EXPECT_NE(listing.find("sub/b.txt"), std::string::npos) << listing;
}

// The archive reads the folder the run holds open, not what its path leads to by then: a
// mirror swapped for a link to another folder packs none of that folder's files.
TEST_F(ScheduleAfterBackup, TheArchiveReadsTheHeldMirror) {
  const std::string mirror = temp.MakeDir("tgt/mirror");
  temp.WriteFile("tgt/mirror/mine.txt", "mine");
  temp.WriteFile("outside/theirs.txt", "theirs");
  // The folder is opened before it is moved away and a link to outside is planted at its old path,
  // so a creator that followed the path would pack theirs.txt.
  UniqueFd held(vw::fs::OpenFolder(mirror));
  ASSERT_TRUE(held.valid());
  fs::rename(mirror, temp / "moved");
  LinkPlanter links;
  ASSERT_TRUE(links.Plant(temp.MakeDir("outside"), mirror));
  const std::string archive =
      settings.autoArchiveFolder + kSeparator + MirrorNameOf(mirror) + ".zip";
  EXPECT_TRUE(creator.ArchiveHeldFolder(mirror, held.get()));
  held.reset();
  EXPECT_EQ(Tail(2)[0], "Creating archive " + archive + "..");
  if (UnderWine())
    GTEST_SKIP() << "wine gives a handle the path it was opened by, not the one a rename gave "
                    "its folder since";
  const std::string listing = ZipListing(archive);
  EXPECT_NE(listing.find("mine.txt"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("theirs.txt"), std::string::npos) << listing;
}

TEST_F(ScheduleAfterBackup, AnUnreadableArchiveEntryFailsTheRunAsAnException) {
  // A name with ';' in the archive folder makes pruning throw and the run is reported failed;
  // since archiving comes first, this run's archive still exists.
  temp.WriteFile("archive/odd;name.zip", "odd");
  EXPECT_FALSE(engine.Backup(source, source, target));
  EXPECT_EQ(Tail(3),
            (std::vector<std::string>{
                "Checking for old files on " + settings.autoArchiveFolder + "..",
                "..exception: Internal error:\rname.zip\ris not valid floating point value.",
                "Backup failed (2,37 min)."}));
  EXPECT_TRUE(fs::exists(Archive()));
}

TEST_F(ScheduleAfterBackup, ATickStartsADueItemThroughTheRun) {
  settings.backupList = {BackupItem({source, target, "Defined Interval", "24:00:00"}, "")};
  SchedulerView view;
  Scheduler scheduler(settings, host, state, view,
                      [this](const std::string& name, const std::string& from,
                             const std::string& to) { return engine.Run(name, from, to); });
  // The interval item has no last backup, so the first tick finds it due and runs it through the
  // engine, archive included.
  TickOutcome first = scheduler.Tick();
  EXPECT_TRUE(first.started);
  EXPECT_TRUE(first.run.Succeeded());
  EXPECT_TRUE(fs::exists(Archive()));
  EXPECT_NE(ZipListing(Archive()).find("a.txt"), std::string::npos);

  // The run stamped its row: the next tick waits a day.
  TickOutcome second = scheduler.Tick();
  EXPECT_FALSE(second.started);
  EXPECT_NE(second.status.find(" to backup of " + source + "."), std::string::npos)
      << second.status;
  // The run stamped its row less than a minute ago, so the wait left begins with 23:59:; rfind at
  // position 0 tests for that prefix.
  EXPECT_EQ(second.status.rfind("23:59:", 0), 0u) << second.status;
}

}  // namespace
}  // namespace vw::testing
