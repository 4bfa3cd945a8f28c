// What a run backs up of a home folder: every folder, those whose names begin with "." too,
// but the excluded folders and the program's own versions folder; and what a synchronized
// run leaves alone in the backup.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine_fixture.h"
#include "versions_fixture.h"

namespace vw {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;
using testing::kSeparator;
using testing::Native;
using ::testing::Not;
using Files = std::map<std::string, std::string>;

// The files below `root` with their contents (folders left out).
Files FilesOf(const std::string& root) {
  Files files;
  for (const auto& [path, content] : testing::TreeOf(root))
    if (content != "<dir>") files[path] = content;
  return files;
}

class ListingScopeTest : public ::testing::Test, public testing::EngineFixture {
 protected:
  const Files home = {{".profile", "p"},
                      {".ssh/id", "key"},
                      {".config/x", "x"},
                      {".cache/y", "y"},
                      {".local/share/Trash/z", "z"},
                      {".local/share/app/w", "w"},
                      {"work/build/o", "o"},
                      {"work/.git/HEAD", "h"}};

  void WriteHome() {
    for (const auto& [path, content] : home) temp.WriteFile("src/" + path, content);
  }
  void ResetTarget() {
    fs::remove_all(target);
    fs::create_directories(target);
  }
};

TEST_F(ListingScopeTest, AHomeFolderIsBackedUpWholeButTheExcludedFolders) {
  struct Case {
    const char* name;
    std::vector<std::string> excluded;
    std::set<std::string> leftOut;
  } cases[] = {
      {"the defaults", Settings{}.excludedFolders, {".cache/y", ".local/share/Trash/z"}},
      {"none", {}, {}},
      {"a name at any depth, a path with a trailing /",
       {"build", ".local/share/Trash/"},
       {"work/build/o", ".local/share/Trash/z"}},
      {"wildcards and letter case", {"*/.GIT", ".c?che"}, {"work/.git/HEAD", ".cache/y"}},
      {"a path matches from the source's top only", {"share/Trash"}, {}},
      {"a mask without / matches names only", {"w*d"}, {}},
  };
  WriteHome();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetTarget();
    settings.excludedFolders = c.excluded;
    ASSERT_TRUE(RunBackup());
    Files want = home;
    for (const std::string& path : c.leftOut) want.erase(path);
    EXPECT_EQ(FilesOf(Mirror()), want);
  }
}

// The excluded folder's copy stays in the backup like the copy of a folder that could not be
// read, with versions kept or not; what is really gone from the source goes.
TEST_F(ListingScopeTest, AnExcludedFoldersCopyOutlivesASynchronizedRun) {
  settings.synchronize = true;
  settings.showActions = true;
  temp.WriteFile("src/keep.txt", "k");
  temp.WriteFile("src/.cache/new", "not copied");
  for (const bool versions : {false, true}) {
    SCOPED_TRACE(versions ? "versions kept" : "no versions");
    ResetTarget();
    const Files before = {{"keep.txt", "k"},
                          {"gone.txt", "g"},
                          {".ssh/old_key", "o"},
                          {".cache/old", "c"},
                          {".local/share/Trash/z", "z"}};
    for (const auto& [path, content] : before)
      testing::VersionsFixture::WriteAt(Mirror() + "/" + path, content);
    testing::SetMtime(source + "/keep.txt", 1600000000);
    testing::SetMtime(Mirror() + "/keep.txt", 1600000000);
    settings.keepVersionsDays = versions ? 7 : 0;
    ClearLog();

    EXPECT_EQ(engine.Run(source, source, target).verdict, RunVerdict::Succeeded);
    EXPECT_EQ(FilesOf(Mirror()),
              (Files{{"keep.txt", "k"}, {".cache/old", "c"}, {".local/share/Trash/z", "z"}}));
    const std::string removed = versions ? " kept as version" : " deleted";
    const std::vector<std::string> lines = Lines();
    EXPECT_THAT(lines, Contains("..file " + Native(Mirror() + "/gone.txt") + removed));
    EXPECT_THAT(lines, Contains("..file " + Native(Mirror() + "/.ssh/old_key") + removed));
    EXPECT_THAT(lines, Contains("..2 files deleted from backup."));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("cache"))));
    EXPECT_THAT(lines, Not(Contains(HasSubstr("Trash"))));
    const std::string kept = target + "/.vaultwick-versions/" + testing::MirrorNameOf(source);
    if (versions) {
      ASSERT_EQ(std::distance(fs::directory_iterator(kept), fs::directory_iterator()), 1);
      EXPECT_EQ(FilesOf(fs::directory_iterator(kept)->path().string()),
                (Files{{"gone.txt", "g"}, {".ssh/old_key", "o"}}));
    } else {
      EXPECT_FALSE(fs::exists(kept));
    }
  }
}

// With "Don't create directory" the versions folder lies in the mirror itself: no run lists,
// copies or deletes it, nor a folder of that name in the source.
TEST_F(ListingScopeTest, TheVersionsFolderIsNoPartOfAnyListing) {
  settings.dontCreateDir = true;
  settings.synchronize = true;
  settings.showActions = true;
  settings.keepVersionsDays = 36500;  // the run folder below is not pruned
  temp.WriteFile("src/a.txt", "a");
  temp.WriteFile("src/.ssh/id", "key");
  temp.WriteFile("src/old/.vaultwick-versions/2024-05-01 120000/x", "another item's");
  const std::string kept = temp.WriteFile("tgt/.vaultwick-versions/2024-05-01 120000/b", "b");
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    ClearLog();
    EXPECT_EQ(engine.Run(source, source, target).verdict, RunVerdict::Succeeded);
    const std::vector<std::string> lines = Lines();
    const auto found = std::find(lines.begin(), lines.end(),
                                 "Generating backup file list [" + target + kSeparator + "]..");
    ASSERT_NE(found, lines.end()) << ::testing::PrintToString(lines);
    EXPECT_EQ(*(found - 1), "..found 2 files.");  // the source's
    EXPECT_EQ(*(found + 1), run == 0 ? "..found 0 files." : "..found 2 files.");
    EXPECT_THAT(lines, Contains("..0 files deleted from backup."));
    Files files = FilesOf(target);
    EXPECT_EQ(files.erase(".vaultwick-versions/2024-05-01 120000/b"), 1u);
    EXPECT_EQ(files, (Files{{"a.txt", "a"}, {".ssh/id", "key"}}));
  }
  EXPECT_EQ(testing::ReadFile(kept), "b");
}

}  // namespace
}  // namespace vw
