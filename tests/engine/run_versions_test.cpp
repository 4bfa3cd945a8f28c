// A run that keeps versions: what the deletion and copy passes delete or replace is moved to
// the run's folder in the versions store, and old runs' folders are pruned.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/versions/version_stamp.h"
#include "engine_fixture.h"
#include "util/datetime.h"
#include "versions_fixture.h"

namespace vw {
namespace {

using ::testing::Contains;
using ::testing::Not;
using vw::testing::Native;
using vw::testing::ReadFile;
namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;

class RunVersionsTest : public ::testing::Test, public testing::EngineFixture {
 protected:
  std::string Versions() const {
    return target + "/.vaultwick-versions" +
           (settings.dontCreateDir ? "" : "/" + testing::MirrorNameOf(source));
  }
  std::string MirrorFolder() const { return settings.dontCreateDir ? target : Mirror(); }
  std::vector<std::string> RunFolders() const {
    std::vector<std::string> names;
    if (!fs::is_directory(Versions())) return names;
    for (const auto& entry : fs::directory_iterator(Versions()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(RunVersionsTest, DeletedAndReplacedFilesAreKeptInTheRunsFolder) {
  for (const bool dontCreateDir : {false, true}) {
    SCOPED_TRACE(dontCreateDir);
    fs::remove_all(source);
    fs::remove_all(target);
    fs::create_directories(source);
    fs::create_directories(target);
    settings.dontCreateDir = dontCreateDir;
    settings.keepVersionsDays = 0;
    temp.WriteFile("src/replaced.txt", "old");
    temp.WriteFile("src/deleted.txt", "gone");
    temp.WriteFile("src/folder/inner.txt", "inner");
    temp.WriteFile("src/same.txt", "same");
    ASSERT_TRUE(RunBackup());
    EXPECT_TRUE(RunFolders().empty());  // off: nothing kept

    settings.keepVersionsDays = 7;
    settings.showActions = true;
    temp.WriteFile("src/replaced.txt", "newer");
    fs::remove(source + "/deleted.txt");
    fs::remove_all(source + "/folder");
    ClearLog();
    ASSERT_TRUE(RunBackup());
    EXPECT_EQ(ReadFile(MirrorFolder() + "/replaced.txt"), "newer");
    EXPECT_FALSE(fs::exists(MirrorFolder() + "/deleted.txt"));
    EXPECT_FALSE(fs::exists(MirrorFolder() + "/folder/inner.txt"));
    const std::vector<std::string> runs = RunFolders();
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(ReadVersionStamp(runs[0]).has_value());
    const std::string kept = Versions() + "/" + runs[0];
    const struct {
      const char* path;
      const char* content;
    } keptFiles[] = {
        {"/replaced.txt", "old"}, {"/deleted.txt", "gone"}, {"/folder/inner.txt", "inner"}};
    for (const auto& file : keptFiles) EXPECT_EQ(ReadFile(kept + file.path), file.content);
    EXPECT_FALSE(fs::exists(kept + "/same.txt"));
    EXPECT_THAT(Lines(), Contains("..file " + Native(MirrorFolder() + "/replaced.txt") +
                                  " kept as version"));
    // The counts say what they always said.
    EXPECT_THAT(Lines(), Contains("..2 files deleted from backup."));
    EXPECT_THAT(Lines(), Contains("..1/1 files copied"));

    // The versions folder is no part of the backup: the next run neither lists nor deletes it.
    ClearLog();
    ASSERT_TRUE(RunBackup());
    EXPECT_EQ(RunFolders(), runs);
    EXPECT_THAT(Lines(),
                Not(Contains(::testing::HasSubstr(".vaultwick-versions/" + runs[0] + "/"))));
  }
}

// A copy that cannot be completed, or whose old copy cannot be kept, leaves the backup's copy
// in its place and no temporary file beside it; nothing is kept, and the run says it failed.
TEST_F(RunVersionsTest, AFailedReplaceLeavesTheOldCopyInPlace) {
  const CopyIo fullDisk{[](int, const void*, std::size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  }};
  struct Case {
    const char* name;
    const CopyIo* io;
    bool versionsBlocked;  // a file where the versions folder belongs
    std::string line;
  } cases[] = {
      {"the copy fails", &fullDisk, false,
       "..failed to copy " + Native(source + "/data.bin") + " (68,36 KB): Write failed at pos 0"},
      {"keeping fails", nullptr, true,
       "..failed to keep file " + Native(Mirror() + "/data.bin") + " as version ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(source);
    fs::remove_all(target);
    fs::create_directories(source);
    fs::create_directories(target);
    settings.keepVersionsDays = 0;
    temp.WriteFile("src/data.bin", "old good copy");
    ASSERT_TRUE(RunBackup());
    temp.WriteFile("src/data.bin", std::string(70000, 'n'));
    settings.keepVersionsDays = 7;
    if (c.versionsBlocked) temp.WriteFile("tgt/.vaultwick-versions", "in the way");
    engine.SetCopyIo(c.io);
    ClearLog();
    EXPECT_EQ(engine.Run(source, source, target).verdict, RunVerdict::CompletedWithErrors);
    engine.SetCopyIo(nullptr);
    EXPECT_THAT(Lines(), Contains(::testing::StartsWith(c.line)));
    EXPECT_THAT(Lines(), Contains("..error(s) while copying, 0/1 files copied"));
    EXPECT_EQ(testing::TreeOf(Mirror()), (Tree{{"data.bin", "old good copy"}}));
    if (c.versionsBlocked) {
      // The keeping's line tells the failure; the copy itself did not fail.
      EXPECT_THAT(Lines(), Not(Contains(::testing::StartsWith("..failed to copy "))));
    } else {
      EXPECT_TRUE(testing::TreeOf(Versions()).empty());
    }
  }
}

// Under synchronize an entry of the other kind than the source's goes: a folder where the
// source now has a file, a file where it now has a folder. With versions on it is kept whole,
// also what the listing never saw in it (an excluded folder, a masked file); without, it is
// removed.
TEST_F(RunVersionsTest, AnEntryReplacedByOneOfTheOtherKindIsKept) {
  struct Case {
    bool folderBecomesFile;
    bool versions;
    Tree kept;  // below the run's folder
    std::string line;
  } cases[] = {
      {true,
       true,
       {{"x", "<dir>"}, {"x/a.txt", "a"}, {"x/.cache", "<dir>"}, {"x/.cache/c", "c"}},
       "..directory " + Native(Mirror() + "/x") + " kept as version"},
      {true, false, {}, "..directory " + Native(Mirror() + "/x") + " removed"},
      {false, true, {{"x", "a file"}}, "..file " + Native(Mirror() + "/x") + " kept as version"},
      {false, false, {}, "..file " + Native(Mirror() + "/x") + " deleted"},
  };
  settings.synchronize = true;
  settings.showActions = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folderBecomesFile ? "folder to file" : "file to folder") +
                 (c.versions ? ", versions" : ""));
    fs::remove_all(source);
    fs::remove_all(target);
    fs::create_directories(source);
    fs::create_directories(target);
    settings.keepVersionsDays = 0;
    settings.maskList.clear();
    if (c.folderBecomesFile) {
      temp.WriteFile("src/x/a.txt", "a");
      ASSERT_TRUE(RunBackup());
      testing::VersionsFixture::WriteAt(Mirror() + "/x/.cache/c", "c");
      fs::remove_all(source + "/x");
      temp.WriteFile("src/x", "now a file");
    } else {
      temp.WriteFile("src/y", "y");
      ASSERT_TRUE(RunBackup());
      testing::VersionsFixture::WriteAt(Mirror() + "/x", "a file");
      temp.WriteFile("src/x/inner.txt", "now in a folder");
      // The masked file is not listed: the deletion pass leaves it to the copy pass.
      settings.maskList = {"x"};
    }
    settings.keepVersionsDays = c.versions ? 7 : 0;
    ClearLog();
    EXPECT_EQ(engine.Run(source, source, target).verdict, RunVerdict::Succeeded);
    EXPECT_THAT(Lines(), Contains(c.line));
    if (c.folderBecomesFile) {
      EXPECT_EQ(ReadFile(Mirror() + "/x"), "now a file");
    } else {
      EXPECT_EQ(ReadFile(Mirror() + "/x/inner.txt"), "now in a folder");
    }
    const std::vector<std::string> runs = RunFolders();
    ASSERT_EQ(runs.size(), c.versions ? 1u : 0u);
    if (c.versions) {
      EXPECT_EQ(testing::TreeOf(Versions() + "/" + runs[0]), c.kept);
    }
  }
}

TEST_F(RunVersionsTest, RunFoldersOlderThanTheLimitArePruned) {
  settings.keepVersionsDays = 7;
  temp.WriteFile("src/a.txt", "a");
  const std::string old = VersionStampText(Now() - 8);
  const std::string recent = VersionStampText(Now() - 6);
  fs::create_directories(Versions() + "/" + old + "/x");
  fs::create_directories(Versions() + "/" + recent + "/y");
  fs::create_directories(Versions() + "/not a stamp");
  ASSERT_TRUE(RunBackup());
  EXPECT_EQ(RunFolders(), (std::vector<std::string>{recent, "not a stamp"}));
  EXPECT_THAT(Lines(), Contains("Checking for old versions in " + Native(Versions()) + ".."));
}

// A keepversionsdays that did not read (7x, 99999999999) is said at the run's start and keeps
// everything: what the run replaces is kept, and no kept run folder is removed, however old.
TEST_F(RunVersionsTest, AnUnreadableDayCountKeepsEverythingAndSaysSo) {
  settings.keepVersionsDays = kKeepVersionsUnreadable;
  temp.WriteFile("src/a.txt", "old");
  const std::string ancient = VersionStampText(Now() - 40000);
  fs::create_directories(Versions() + "/" + ancient + "/x");
  ASSERT_TRUE(RunBackup());
  EXPECT_THAT(Lines(), Contains("--- keepversionsdays is not a whole number from 0 to 36500: "
                                "keeping every deleted or replaced file, removing none"));
  temp.WriteFile("src/a.txt", "newer");
  ASSERT_TRUE(RunBackup());
  const std::vector<std::string> runs = RunFolders();
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0], ancient);
  EXPECT_EQ(ReadFile(Versions() + "/" + runs[1] + "/a.txt"), "old");
  EXPECT_THAT(Lines(), Not(Contains(::testing::HasSubstr("old versions"))));
}

}  // namespace
}  // namespace vw
