// Restore from the backup: a file or a folder, the mirror's copy or a kept version, to the
// source place or into another folder; nothing written when something is in the way, no link
// in the destination followed, and an abort that leaves no half-written file.
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/file_age.h"
#include "common/log_lines.h"
#include "common/scripted_host.h"
#include "engine/engine_context.h"
#include "engine/versions/restore.h"
#include "versions_fixture.h"

namespace vw {
namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;
using ::testing::ElementsAre;
using vw::testing::ModeOf;
using vw::testing::Native;
using vw::testing::TreeOf;

// Stamp of the one kept run the fixture plants; the same text names its folder below Versions(),
// while a stamp that names no kept run, like "2024-01-01 000000", yields NotFound.
constexpr const char* kRun = "2024-05-01 120000";

// source is where a restore to its place writes, out is the folder restored into; the mirror holds
// docs/a.txt, docs/sub/b.txt, docs/.hidden/h and a link docs/link, and the kept run holds only
// docs/a.txt with older content.
class RestoreTest : public ::testing::Test, public vw::testing::VersionsFixture {
 protected:
  RestoreTest()
      : source(PhysicalPath(temp.MakeDir("src"))),
        out(PhysicalPath(temp.MakeDir("out"))),
        log(settings, temp.MakeDir("data") + "/") {
    // The dot folder checks that hidden entries are restored like any other.
    InMirror("docs/a.txt", "cur-a");
    InMirror("docs/sub/b.txt", "cur-b");
    InMirror("docs/.hidden/h", "h");
    // The link points at a file outside the backup; it never shows in a restored tree and
    // restoring it by name reports not found.
    links.Plant(temp.WriteFile("elsewhere/hostname", "a file outside"), Mirror() + "/docs/link");
    // Only a.txt is kept, so asking for docs/sub at kRun finds nothing.
    Kept(kRun, "docs/a.txt", "old-a");
  }

  // The destination follows into: out when restoring into a folder, source otherwise. An empty
  // stamp means the mirror's copy, and replace is off unless asked for, so existing files refuse
  // the restore by default.
  RestoreResult Restore(const std::string& path, const std::string& stamp, bool into,
                        bool replace = false) {
    RestoreRequest request{Place(), path, stamp, into ? out : source, into, replace};
    // Built on each call from the fixture's members, so settings, host hooks and state changed
    // before the call are the ones the restore sees.
    EngineContext context{settings, log, host, state};
    return RestoreVersion(context, request);
  }
  // Time stamps are stripped so whole lines can be compared as fixed text.
  std::vector<std::string> Lines() const { return vw::testing::Unstamped(log.Lines()); }

  std::string source, out;
  Settings settings;
  LogBook log;
  vw::testing::ScriptedHost host;
  RunState state;
  vw::testing::LinkPlanter links;  // removed before the temporary folder
};

TEST_F(RestoreTest, RestoresAFileOrAFolderToItsPlaceOrIntoAFolder) {
  struct Case {
    const char* path;
    const char* stamp;
    bool into;
    Tree written;  // below the source folder, or below the folder restored into
  };
  // The whole docs folder as restored: the hidden folder and its file come along, the link does
  // not.
  const Tree docs = {{"docs", "<dir>"},       {"docs/.hidden", "<dir>"},
                     {"docs/.hidden/h", "h"}, {"docs/a.txt", "cur-a"},
                     {"docs/sub", "<dir>"},   {"docs/sub/b.txt", "cur-b"}};
  // Without into the parent folder docs is made at the source place; with into only the last part
  // of the path is written, so docs/a.txt gives a.txt, "docs/sub/" gives sub despite its trailing
  // slash, and "." gives the whole docs tree.
  const std::vector<Case> cases = {
      {"docs/a.txt", "", false, {{"docs", "<dir>"}, {"docs/a.txt", "cur-a"}}},
      {"docs/a.txt", kRun, false, {{"docs", "<dir>"}, {"docs/a.txt", "old-a"}}},
      {"docs", "", false, docs},
      {"docs/a.txt", kRun, true, {{"a.txt", "old-a"}}},
      {"docs/sub/", "", true, {{"sub", "<dir>"}, {"sub/b.txt", "cur-b"}}},
      {".", "", true, docs},
  };
  for (const Case& c : cases) {
    // Names the case in failures, for example "docs/a.txt at 2024-05-01 120000 into a folder".
    SCOPED_TRACE(std::string(c.path) + (c.stamp[0] ? " at " : "") + c.stamp +
                 (c.into ? " into a folder" : ""));
    // Both destinations are emptied each time, since replace is off and a file left by the
    // previous case would make this one refused.
    fs::remove_all(source + "/docs");
    for (const auto& entry : fs::directory_iterator(out)) fs::remove_all(entry.path());
    log.Clear();
    const RestoreResult result = Restore(c.path, c.stamp, c.into);
    int files = 0;
    // Folders are marked "<dir>", so only the rest count; the docs tree gives 3 files.
    for (const auto& [path, content] : c.written) files += content != "<dir>";
    EXPECT_EQ(result.outcome, RestoreOutcome::Restored);
    EXPECT_EQ(result.restored, files);
    EXPECT_EQ(TreeOf(c.into ? out : source), c.written);
    const std::vector<std::string> lines = Lines();
    // showActions is off, so only the opening line and the summary are written.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_THAT(lines[0], ::testing::StartsWith("Restoring ["));
    EXPECT_EQ(lines[1], "Restore ready: " + std::to_string(files) + "/" + std::to_string(files) +
                            " files restored");
  }
}

TEST_F(RestoreTest, KeepsTheVersionsTimesAndBitsAndMakesFoldersLikeItsOwn) {
  // Modes and a time with 7 ns are set on the mirror's entries so their arrival at the source
  // place can be checked.
  vw::testing::SetModeOf(Mirror() + "/docs", 0750);
  vw::testing::SetModeOf(Mirror() + "/docs/a.txt", 0604);
  vw::testing::SetMtime(Mirror() + "/docs/a.txt", 1000000000, 7);
  // Makes the restore log a line for each folder it creates and each file it writes.
  settings.showActions = true;
  EXPECT_EQ(Restore("docs/a.txt", "", false).outcome, RestoreOutcome::Restored);
  // The separator tells POSIX from Windows for the checks that differ.
  const bool posix = vw::testing::kSeparator == '/';
  if (posix) {  // Windows keeps no permission bits but the owner's write bit
    // The created docs folder takes the mirror folder's 0750, not a default mode.
    EXPECT_EQ(ModeOf(source + "/docs"), 0750u);
    EXPECT_EQ(ModeOf(source + "/docs/a.txt"), 0604u);
  } else {
    EXPECT_EQ(ModeOf(source + "/docs/a.txt"), ModeOf(Mirror() + "/docs/a.txt"));
  }
  const vw::fs::FileStat st = vw::testing::StatOf(source + "/docs/a.txt");
  EXPECT_EQ(st.st_mtim.tv_sec, 1000000000);
  EXPECT_EQ(st.st_mtim.tv_nsec, posix ? 7 : 0);  // Windows: steps of 100 ns
  EXPECT_THAT(Lines(), ElementsAre("Restoring [" + Native(Mirror() + "/docs/a.txt") + "] to [" +
                                       Native(source + "/docs/a.txt") + "]..",
                                   "..directory " + Native(source + "/docs") + " created",
                                   "..file " + Native(source + "/docs/a.txt") + " restored",
                                   "Restore ready: 1/1 files restored"));
}

TEST_F(RestoreTest, WritesNothingOverAnExistingFileUnlessReplacing) {
  // Only a.txt is in the way; sub/b.txt and the hidden file have no counterpart at the source.
  temp.WriteFile("src/docs/a.txt", "mine");
  const RestoreResult refused = Restore("docs", "", false);
  EXPECT_EQ(refused.outcome, RestoreOutcome::Refused);
  EXPECT_EQ(refused.existing, 1);
  // Even the missing sub and .hidden folders were not made: a refusal writes nothing at all.
  EXPECT_EQ(TreeOf(source), (Tree{{"docs", "<dir>"}, {"docs/a.txt", "mine"}}));
  EXPECT_THAT(Lines(), ElementsAre("Restoring [" + Native(Mirror() + "/docs") + "] to [" +
                                       Native(source + "/docs") + "]..",
                                   "..file " + Native(source + "/docs/a.txt") + " exists",
                                   "Restore refused: 1 in the way, nothing written."));

  log.Clear();
  // With replace on, the same restore overwrites the user's file with the mirror's copy.
  EXPECT_EQ(Restore("docs", "", false, true).outcome, RestoreOutcome::Restored);
  EXPECT_EQ(TreeOf(source)["docs/a.txt"], "cur-a");
  EXPECT_EQ(TreeOf(source)["docs/sub/b.txt"], "cur-b");
}

// A file where a folder goes, or the other way round, and a link where a folder goes stay as
// they are even when replacing; nothing is written through the link.
TEST_F(RestoreTest, NeverReplacesAnEntryOfTheOtherKindNorFollowsALink) {
  // The link's target; it must stay empty in every case, showing nothing was written through the
  // link.
  const std::string outside = temp.MakeDir("outside");
  // Its own planter, so each case can remove the link it planted before the next one.
  vw::testing::LinkPlanter inTheWay;
  struct Case {
    const char* name;
    std::function<void()> make;
    const char* path;
    std::string line;
  };
  const std::vector<Case> cases = {
      {"a file where a folder goes", [&] { temp.WriteFile("src/docs", "file"); }, "docs/a.txt",
       "..file " + Native(source + "/docs") + " is in the way of a folder"},
      {"a folder where a file goes", [&] { temp.MakeDir("src/docs/a.txt"); }, "docs/a.txt",
       "..folder " + Native(source + "/docs/a.txt") + " is in the way of a file"},
      {"a link where a folder goes",
       [&] { ASSERT_TRUE(inTheWay.Plant(outside, source + "/docs")); }, "docs",
       "..file " + Native(source + "/docs") + " is in the way of a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The planted link is removed through its planter first, then whatever is left at src/docs.
    inTheWay.RemoveAll();
    fs::remove_all(source + "/docs");
    c.make();
    const Tree before = TreeOf(source);
    log.Clear();
    // Replace is on, yet each entry of the other kind, the link included, refuses the restore.
    EXPECT_EQ(Restore(c.path, "", false, true).outcome, RestoreOutcome::Refused);
    EXPECT_THAT(Lines(), ::testing::Contains(c.line));
    EXPECT_EQ(TreeOf(source), before);
    EXPECT_EQ(TreeOf(outside), Tree{});
  }
}

TEST_F(RestoreTest, SaysWhatItCannotRestore) {
  struct Case {
    const char* path;
    const char* stamp;
    bool into;
    RestoreOutcome outcome;
    std::string line;
  };
  // Folder of the kept run; a path there is reported only when the mirror's copy is not asked for.
  const std::string kept = Versions() + "/" + kRun;
  const std::vector<Case> cases = {
      {"docs/none.txt", "", false, RestoreOutcome::NotFound,
       "..[" + Native(Mirror() + "/docs/none.txt") + "] not found.. Nothing restored."},
      {"docs/sub", kRun, false, RestoreOutcome::NotFound,
       "..[" + Native(kept + "/docs/sub") + "] not found.. Nothing restored."},
      {"docs/a.txt", "2024-01-01 000000", false, RestoreOutcome::NotFound,
       "..[" + Native(Versions() + "/2024-01-01 000000/docs/a.txt") +
           "] not found.. Nothing restored."},
      {"docs/link", "", false, RestoreOutcome::NotFound,
       "..[" + Native(Mirror() + "/docs/link") + "] not found.. Nothing restored."},
      // A path that leaves the backup is no path of it, never the whole backup.
      {"../docs/a.txt", "", true, RestoreOutcome::Refused,
       "Restore refused: the path ../docs/a.txt climbs out of the backup with \"..\"."},
      {"/docs", "", false, RestoreOutcome::Refused,
       "Restore refused: the path /docs is absolute; name it relative to the backup."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    log.Clear();
    EXPECT_EQ(Restore(c.path, c.stamp, c.into).outcome, c.outcome);
    EXPECT_EQ(Lines().back(), c.line);
    // No case writes anything at its destination.
    EXPECT_EQ(TreeOf(c.into ? out : source), Tree{});
  }
  // Into the backup itself: refused before anything is read.
  out = Native(Mirror() + "/docs/sub");  // whole, as the program hands it on
  log.Clear();
  EXPECT_EQ(Restore("docs/a.txt", "", true).outcome, RestoreOutcome::Refused);
  EXPECT_EQ(Lines().back(),
            "Restore refused: [" + Native(out + "/a.txt") + "] lies inside the backup.");
  // The mirror's folder keeps b.txt untouched and gains no a.txt.
  EXPECT_EQ(TreeOf(out), (Tree{{"b.txt", "cur-b"}}));
}

// A restore killed outright leaves its temporary file; the next restore into that folder
// removes it, and nothing of another name or in a folder it does not write into.
TEST_F(RestoreTest, RemovesAKilledRestoresLeftoverFromTheFolderItWritesInto) {
  // Named like the restore's own temporary file and in docs, the folder that restoring docs/a.txt
  // writes into, so it is removed.
  temp.WriteFile("src/docs/.~vaultwick-part-abcd1234", "half");
  // Same prefix but another name: the user's file stays.
  temp.WriteFile("src/docs/.~vaultwick-part-abcd1234.txt", "the user's");
  // Made older than the rest, yet it stays, because src is not a folder this restore writes into.
  vw::testing::WaitUntilOlder(temp.WriteFile("src/.~vaultwick-part-efgh5678", "half"));
  EXPECT_EQ(Restore("docs/a.txt", "", false).outcome, RestoreOutcome::Restored);
  EXPECT_EQ(TreeOf(source), (Tree{{".~vaultwick-part-efgh5678", "half"},
                                  {"docs", "<dir>"},
                                  {"docs/.~vaultwick-part-abcd1234.txt", "the user's"},
                                  {"docs/a.txt", "cur-a"}}));
}

TEST_F(RestoreTest, AnAbortStopsWithoutAHalfWrittenFile) {
  // 3 << 20 is 3,145,728 bytes, large enough that writing it passes through the host's pump while
  // its temporary file exists.
  InMirror("docs/big.bin", std::string(3 << 20, 'x'));
  // Abort while the big file is being written (its temporary file is there).
  host.onPump = [this] {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(out + "/docs", ec))
      if (entry.path().filename().string().starts_with(".~vaultwick")) state.abort = true;
  };
  const RestoreResult result = Restore("docs", "", true);
  EXPECT_EQ(result.outcome, RestoreOutcome::Interrupted);
  // Four files were due (h, a.txt, big.bin, b.txt); the hidden file and a.txt were written before
  // big.bin, and sub was never reached.
  EXPECT_EQ(result.restored, 2);
  EXPECT_EQ(result.files, 4);
  const std::vector<std::string> lines = Lines();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "..restore interrupted by user.");
  EXPECT_EQ(lines.back(), "Restore ready: 2/4 files restored");
  // Neither big.bin nor its temporary file remains, and no sub folder was made.
  EXPECT_EQ(TreeOf(out), (Tree{{"docs", "<dir>"},
                               {"docs/.hidden", "<dir>"},
                               {"docs/.hidden/h", "h"},
                               {"docs/a.txt", "cur-a"}}));
}

}  // namespace
}  // namespace vw
