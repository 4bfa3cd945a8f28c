// With "Don't create directory" the mirror is the target folder, and the versions folder lies
// in it: what the Restore window, "versions" and "restore" show and bring back of the mirror
// holds its folders whose names begin with ".", and never the versions folder.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_tools.h"
#include "common/log_lines.h"
#include "common/scripted_host.h"
#include "engine/engine_context.h"
#include "engine/versions/restore.h"
#include "engine/versions/version_browse.h"
#include "engine/versions/version_store.h"
#include "logbook/log_book.h"
#include "versions_fixture.h"

namespace vw {
namespace {

using Tree = std::map<std::string, std::string>;
using ::testing::ElementsAre;

constexpr const char* kRun = "2024-05-01 120000";

class VersionsFolderTest : public ::testing::Test, public testing::VersionsFixture {
 protected:
  VersionsFolderTest()
      : out(PhysicalPath(temp.MakeDir("out"))), log(settings, temp.MakeDir("data") + "/") {
    mirrorName = "";
    InMirror(".ssh/id", "key");
    InMirror("docs/a.txt", "cur-a");
    Kept(kRun, "docs/a.txt", "old-a");
  }

  std::string out;
  Settings settings;
  LogBook log;
  testing::ScriptedHost host;
  RunState state;
};

TEST_F(VersionsFolderTest, TheRestoreWindowAndVersionsShowHiddenFoldersButNotTheVersions) {
  // The Restore window's tree, top level.
  const Result<std::vector<BrowseEntry>> top = ListVersionFolder(VersionTreeRoot(Place(), ""), {});
  ASSERT_TRUE(top.ok()) << top.error();
  std::vector<std::string> names;
  for (const BrowseEntry& entry : top.value()) names.push_back(entry.name);
  EXPECT_THAT(names, ElementsAre(".ssh", "docs"));

  // "versions N": the whole mirror (both its files), then what the run kept.
  std::vector<std::string> lines;
  const VersionListing all = VersionStore(Place()).List("");
  for (const VersionEntry& e : all.entries)
    lines.push_back((e.stamp.empty() ? "current" : e.stamp) + " " + e.path + " " +
                    std::to_string(e.files) + " " + std::to_string(e.size));
  EXPECT_THAT(lines, ElementsAre("current  2 8", std::string(kRun) + " docs/a.txt 1 5"));
  EXPECT_TRUE(all.unreadable.empty());

  // "versions N .vaultwick-versions" and a path into it: nothing there.
  for (const std::string& path :
       {std::string(".vaultwick-versions"), ".vaultwick-versions/" + std::string(kRun)})
    EXPECT_TRUE(VersionStore(Place()).List(path).entries.empty()) << path;
}

TEST_F(VersionsFolderTest, RestoreBringsBackHiddenFoldersButNeverTheVersionsFolder) {
  struct Case {
    const char* path;
    RestoreOutcome outcome;
    Tree written;
    std::vector<std::string> lines;
  } cases[] = {
      {".",
       RestoreOutcome::Restored,
       {{".ssh", "<dir>"}, {".ssh/id", "key"}, {"docs", "<dir>"}, {"docs/a.txt", "cur-a"}},
       {"Restoring [" + target + "] to [" + out + "]..", "Restore ready: 2/2 files restored"}},
      {".vaultwick-versions",
       RestoreOutcome::NotFound,
       {},
       {"Restoring [" + testing::Native(target + "/.vaultwick-versions") + "] to [" +
            testing::Native(out + "/.vaultwick-versions") + "]..",
        "..[" + testing::Native(target + "/.vaultwick-versions") +
            "] not found.. Nothing restored."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    log.Clear();
    EngineContext context{settings, log, host, state};
    const RestoreResult result = RestoreVersion(context, {Place(), c.path, "", out, true, false});
    EXPECT_EQ(result.outcome, c.outcome);
    EXPECT_EQ(testing::TreeOf(out), c.written);
    EXPECT_EQ(testing::Unstamped(log.Lines()), c.lines);
    std::filesystem::remove_all(out);
    std::filesystem::create_directory(out);
  }
}

}  // namespace
}  // namespace vw
