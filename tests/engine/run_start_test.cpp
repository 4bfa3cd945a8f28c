// The start of a run: the item's stamp and its saving, and the log file, each of which can
// stop the run before a file is touched.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "engine_fixture.h"
#include "settings/ini_file.h"

namespace vw {
namespace {

using ::testing::ElementsAre;

class RunStartTest : public ::testing::Test, public testing::EngineFixture {};

// A row that would not read back whole once stamped (written by hand or by an older program)
// is never run and never stamped, so it is saved as it stands.
TEST_F(RunStartTest, AnOverlongItemIsNotRun) {
  temp.WriteFile("src/a.txt", "a");
  const std::string farTarget = target + "/" + std::string(2100, 'x');
  settings.backupList = {BackupItem({source, farTarget, "Manual", "0:0:0"}, "")};
  const std::vector<BackupItem> before = settings.backupList;
  EXPECT_FALSE(engine.Backup(source, source, farTarget));
  EXPECT_THAT(Lines(), ElementsAre("", OverlongBackupItemLine(source, farTarget)));
  EXPECT_EQ(settings.backupList, before);
  EXPECT_FALSE(std::filesystem::exists(store.SettingsFilePath()));
  EXPECT_TRUE(std::filesystem::is_empty(target));
}

// The stamp that cannot be saved stops the run with the refused write's box: nothing is
// mirrored under a last-backup time that is lost.
TEST_F(RunStartTest, AStampThatCannotBeSavedStopsTheRun) {
  temp.WriteFile("src/a.txt", "a");
  temp.MakeDir("data/Vaultwick.ini");  // a folder where the settings file belongs
  EXPECT_FALSE(RunBackup());
  EXPECT_THAT(host.calls,
              ElementsAre("restore", "error: Unable to write to " + store.SettingsFilePath()));
  EXPECT_THAT(Lines(), ElementsAre(""));
  EXPECT_FALSE(std::filesystem::exists(Mirror()));
}

// A failed run puts the stamp back; when the settings file then refuses the write, it would
// count the item as backed up at the next start, so the refusal is shown.
TEST_F(RunStartTest, AStampThatCannotBePutBackInTheFileIsReported) {
  temp.WriteFile("src/a.txt", "a");
  const BackupItem before = settings.backupList[0];
  std::filesystem::remove_all(target);  // the run fails
  // Once the stamp is in the file, a folder takes the file's place.
  store.SetBackupTimesSavedHook([this] {
    std::filesystem::remove(store.SettingsFilePath());
    std::filesystem::create_directory(store.SettingsFilePath());
  });
  EXPECT_FALSE(RunBackup());
  EXPECT_EQ(settings.backupList[0], before);
  EXPECT_THAT(host.calls,
              ElementsAre("restore", "error: Unable to write to " + store.SettingsFilePath()));
}

// The log file cannot be written when the run begins (a full disk): the run ends and says
// why, instead of leaving one empty line.
TEST_F(RunStartTest, ALogFileThatCannotBeWrittenIsReported) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  temp.WriteFile("src/a.txt", "a");
  settings.saveLog = true;
  std::filesystem::create_symlink("/dev/full", data + "Vaultwick.log");
  EXPECT_FALSE(RunBackup());
  EXPECT_THAT(host.calls, ElementsAre("error: Error writing to log file " + data +
                                      "Vaultwick.log: No space left on device"));
  EXPECT_FALSE(std::filesystem::exists(Mirror()));
}

}  // namespace
}  // namespace vw
