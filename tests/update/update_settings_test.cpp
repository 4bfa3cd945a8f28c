// Version texts and the update configuration with its INI overrides.
#include <gtest/gtest.h>

#include "common/file_tools.h"
#include "common/temp_dir.h"
#include "update/update_settings.h"
#include "vaultwick/version.h"

namespace vw {
namespace {

TEST(UpdateVersion, TextsOfAVersionRecord) {
  const VersionRecord v{1, 6, 6, 91};
  EXPECT_EQ(VersionText(v), " [1.6.6.91]");
  EXPECT_EQ(RevisionText(v), "Rev. 1.6.6 (build 91)");
  EXPECT_EQ(RevisionText(VersionRecord{}), "Rev. 0.0.0 (build 0)");
  // Appended once only, however often the window is created.
  const std::string once = CaptionWithVersion("Vaultwick", VersionText(v));
  EXPECT_EQ(once, "Vaultwick [1.6.6.91]");
  EXPECT_EQ(CaptionWithVersion(once, VersionText(v)), once);
}

// Reads the version record of the running test program. Its major and build parts must equal the
// constants the build defines, so a failing GetFileVersion or a record that does not match shows
// up here.
TEST(UpdateVersion, RunningProgramHasTheProjectVersion) {
  VersionRecord v;
  ASSERT_TRUE(GetFileVersion(v));
  EXPECT_EQ(v.major, build::kVersionMajor);
  EXPECT_EQ(v.build, build::kVersionBuild);
}

// Every load uses the temporary folder as the program folder and the build 44, so mainPath and
// build in the results can be checked against known values.
class UpdateSettingsTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  UpdateSettings Load() { return LoadUpdateSettings(dir.path(), VersionRecord{1, 2, 3, 44}); }
};

// With no InternetUpdate.ini present, every field comes from the built-in defaults. Both mainPath
// and the temp folder end in a separator.
TEST_F(UpdateSettingsTest, DefaultsWithoutAFile) {
  const UpdateSettings s = Load();
  EXPECT_EQ(s.updateHost, build::kUpdateHost);
  EXPECT_EQ(s.updatePort, 4995);
  EXPECT_EQ(s.headerName, "VaultwickUpdate");
  EXPECT_EQ(s.installerFile, build::kUpdateInstaller);
  EXPECT_EQ(s.appNotesFile, build::kUpdateNotes);
  EXPECT_TRUE(s.runInstaller);
  EXPECT_TRUE(s.runConfirmation);
  EXPECT_EQ(s.build, 44);
  EXPECT_EQ(s.mainPath, dir.path() + testing::kSeparator);
  EXPECT_EQ(s.tempFolder.back(), testing::kSeparator);
}

TEST_F(UpdateSettingsTest, FileOverridesItsFiveKeys) {
  dir.WriteFile("InternetUpdate.ini",
                "[UpdateSettings]\nHost=updates.example.net\nPort=70000\nHeader=\n"
                "Installer=setup-2.run\nAppNotes=notes.txt\n");
  const UpdateSettings s = Load();
  EXPECT_EQ(s.updateHost, "updates.example.net");
  EXPECT_EQ(s.updatePort, 70000);  // kept as written; the client uses its low 16 bits
  EXPECT_EQ(s.headerName, "");     // present but empty gives an empty text
  EXPECT_EQ(s.installerFile, "setup-2.run");
  EXPECT_EQ(s.appNotesFile, "notes.txt");
}

// Keys are read only under [UpdateSettings]: the Header key under [Other] leaves the default name.
// A Port that is not a number leaves 4995 instead of becoming 0.
TEST_F(UpdateSettingsTest, OnlyHostKeyOrABadPortKeepTheOtherDefaults) {
  dir.WriteFile("InternetUpdate.ini", "[UpdateSettings]\nHost=h\nPort=many\n[Other]\nHeader=x\n");
  const UpdateSettings s = Load();
  EXPECT_EQ(s.updateHost, "h");
  EXPECT_EQ(s.updatePort, 4995);
  EXPECT_EQ(s.headerName, "VaultwickUpdate");
  EXPECT_EQ(s.installerFile, build::kUpdateInstaller);
}

}  // namespace
}  // namespace vw
