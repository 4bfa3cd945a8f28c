// The versions store: what is kept where, with which bits, across file systems and never
// through a link; the pruning by age; the listing of a path's copy and kept versions.
#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>
#endif

#include <cerrno>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifndef _WIN32
#include "common/as_nobody.h"
#endif
#include "common/host_shell.h"
#include "engine/versions/version_stamp.h"
#include "engine/versions/version_store.h"
#include "versions_fixture.h"

namespace vw {
namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::string>;
using vw::testing::At;
using vw::testing::ModeOf;
using vw::testing::Native;
using vw::testing::ReadFile;
using vw::testing::TreeOf;
using vw::testing::VersionsFixture;

// Matches the stamp that Store() below gives its run: At(2024, 5, 1) takes the default 12:00:00,
// so the run folder is named "2024-05-01 120000".
constexpr const char* kRun = "2024-05-01 120000";

// The stamp has the form "YYYY-MM-DD hhmmss", with an optional "-N" sequence for a later run in
// the same second. Reading a stamp gives the time only for a real calendar date and clock time.
TEST(VersionStampTest, NamesTheRunToTheSecondAndReadsOnlyRealStamps) {
  // At gives days, so 0.4 / 86400 adds 0.4 s. That fraction does not reach the text: 09:08:07.4 is
  // still "090807".
  EXPECT_EQ(VersionStampText(At(2024, 5, 1, 9, 8, 7) + 0.4 / 86400), "2024-05-01 090807");
  EXPECT_EQ(ReadVersionStamp("2024-02-29 235959"), At(2024, 2, 29, 23, 59, 59));
  // Each text is rejected. They cover 29 February in a non-leap year, month 13, hour 24, minute
  // 60, a short time, a wrong separator, a non-digit, plain words, and a sequence that is 1,
  // zero-padded, three digits long, empty, joined by "_", or on an invalid date.
  for (const char* text :
       {"2023-02-29 120000", "2024-13-01 120000", "2024-05-01 240000", "2024-05-01 126000",
        "2024-05-01 12000", "2024-05-01T120000", "2024-05-01 12000a", "notes", "",
        "2024-05-01 120000-1", "2024-05-01 120000-02", "2024-05-01 120000-100",
        "2024-05-01 120000-", "2024-05-01 120000_2", "2023-02-29 120000-2"})
    EXPECT_FALSE(ReadVersionStamp(text).has_value()) << text;
  // A later run of the same second: its sequence follows the stamp.
  EXPECT_EQ(ReadVersionStamp("2024-02-29 235959-2"), At(2024, 2, 29, 23, 59, 59));
  // With "-100" rejected above, this shows that a sequence of up to two digits is read.
  EXPECT_TRUE(ReadVersionStamp("2024-02-29 235959-99").has_value());
}

// Each Store() call builds a new store for the same instant. Several calls in one test therefore
// share one run folder, unless that store finds the folder already used (see
// RunsOfOneSecondKeepInFoldersOfTheirOwn).
class VersionStoreTest : public ::testing::Test, public VersionsFixture {
 protected:
  VersionStore Store() const { return VersionStore(Place(), At(2024, 5, 1)); }
  std::string RunFolder() const { return Versions() + "/" + kRun; }
};

// Each case starts from a fresh fixture, keeps its entries in order, and checks the last
// KeepResult, the run folder and what is left in the mirror.
TEST_F(VersionStoreTest, KeepMovesTheEntryToItsPlaceInTheRunFolder) {
  struct Case {
    const char* name;
    // Empty means the mirror is the target itself, so the versions folder lies inside the mirror.
    const char* mirrorName;
    Tree mirror;                     // made before
    std::vector<std::string> keeps;  // kept in this order
    Tree kept;                       // the run folder afterwards
    Tree left;                       // the mirror afterwards
    // The expected line is "..file " or "..directory " plus the mirror's path plus this tail.
    const char* line;                // of the last keep, after the mirror's path
  };
  const std::vector<Case> cases = {
      {"a file",
       "M",
       {{"a.txt", "A"}, {"b.txt", "B"}},
       {"a.txt"},
       {{"a.txt", "A"}},
       {{"b.txt", "B"}},
       "/a.txt kept as version"},
      {"a file two folders down",
       "M",
       {{"d/e/f.txt", "F"}, {"d/g.txt", "G"}},
       {"d/e/f.txt"},
       {{"d", "<dir>"}, {"d/e", "<dir>"}, {"d/e/f.txt", "F"}},
       {{"d", "<dir>"}, {"d/e", "<dir>"}, {"d/g.txt", "G"}},
       "/d/e/f.txt kept as version"},
      {"a folder",
       "M",
       {{"d/x", "X"}, {"d/s/y", "Y"}},
       {"d"},
       {{"d", "<dir>"}, {"d/x", "X"}, {"d/s", "<dir>"}, {"d/s/y", "Y"}},
       {},
       "/d kept as version"},
      {"a folder after a file of it",
       "M",
       {{"d/x", "X"}, {"d/z", "Z"}},
       {"d/x", "d"},
       {{"d", "<dir>"}, {"d/x", "X"}, {"d/z", "Z"}},
       {},
       "/d kept as version"},
      {"into the target itself",
       "",
       {{"a.txt", "A"}},
       {"a.txt"},
       {{"a.txt", "A"}},
       {},
       "/a.txt kept as version"},
  };
  // A fresh VersionsFixture per case gives each case its own target. With one shared target, the
  // second case in the same second would get a "-2" run folder.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VersionsFixture place;
    place.mirrorName = c.mirrorName;
    for (const auto& [path, content] : c.mirror) place.InMirror(path, content);
    const VersionStore store(place.Place(), At(2024, 5, 1));
    KeepResult result;
    // Only the last result is kept for the checks below. Every keep must still succeed, and a
    // failure prints its own line.
    for (const std::string& keep : c.keeps) {
      result = store.Keep(keep);
      EXPECT_EQ(result.outcome, KeptAsVersion::Kept) << result.line.text;
    }
    // The kind word comes from what now stands at the kept path, since the entry has already been
    // moved there.
    const std::string what = fs::is_directory(result.keptPath) ? "..directory " : "..file ";
    EXPECT_EQ(result.line, (VersionLogLine{what + Native(place.Mirror() + c.line), true}));
    EXPECT_EQ(result.keptPath, Native(store.RunFolder() + "/" + c.keeps.back()));
    EXPECT_EQ(TreeOf(store.RunFolder()), c.kept);
    // With an empty mirrorName the versions folder lies in the mirror. It is taken out so that
    // only the backup's own entries are compared.
    Tree left = TreeOf(place.Mirror());
    left.erase(".vaultwick-versions");
    std::erase_if(left, [](const auto& e) { return e.first.starts_with(".vaultwick-versions/"); });
    EXPECT_EQ(left, c.left);
  }
  // The layout others rely on.
  VersionsFixture fixed;
  // Run folders sit at target/.vaultwick-versions/<mirror name>/<stamp>. An empty mirror name
  // drops the middle level.
  EXPECT_EQ(VersionStore(fixed.Place(), At(2024, 5, 1)).RunFolder(),
            Native(fixed.target + "/.vaultwick-versions/M/2024-05-01 120000"));
  fixed.mirrorName = "";
  EXPECT_EQ(VersionStore(fixed.Place(), At(2024, 5, 1)).RunFolder(),
            Native(fixed.target + "/.vaultwick-versions/2024-05-01 120000"));
}

// Modes are set on the file (0604), its folder (0751) and the mirror (0705). This shows where the
// run folder's chain takes its bits from.
TEST_F(VersionStoreTest, FoldersMadeForKeptFilesTakeTheMirrorFoldersBits) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows keeps no permission bits but read-only";
#endif
  testing::SetModeOf(InMirror("d/f.txt", "F"), 0604);
  testing::SetModeOf(Mirror() + "/d", 0751);
  testing::SetModeOf(Mirror(), 0705);
  ASSERT_EQ(Store().Keep("d/f.txt").outcome, KeptAsVersion::Kept);
  // The three folders made above the run folder all take the mirror's 0705. The copy of "d" takes
  // d's 0751, and the moved file keeps its own 0604.
  for (const std::string& folder : {target + "/.vaultwick-versions", Versions(), RunFolder()})
    EXPECT_EQ(ModeOf(folder), 0705u) << folder;
  EXPECT_EQ(ModeOf(RunFolder() + "/d"), 0751u);
  EXPECT_EQ(ModeOf(RunFolder() + "/d/f.txt"), 0604u);
}

// A link in the mirror moves as a link; a link on the way, in the mirror or to the versions
// folder, stops the keep; what is kept already stays; only entries of the backup are kept.
TEST_F(VersionStoreTest, KeepNeverFollowsALinkNorReplacesWhatIsKept) {
  // The links point out of the mirror: "link" to a file outside, "via" to the folder outside.
  const std::string outside = temp.MakeDir("outside");
  temp.WriteFile("outside/f.txt", "outside");
  InMirror("a.txt", "new");
  InMirror("d/b.txt", "B");
  testing::LinkPlanter links;
  ASSERT_TRUE(links.Plant(outside + "/f.txt", Mirror() + "/link"));
  ASSERT_TRUE(links.Plant(outside, Mirror() + "/via"));
  const VersionStore store = Store();

  // A link is moved as the link itself. Its text is kept as it was, and the file it names is never
  // touched.
  const KeepResult link = store.Keep("link");
  if (!testing::UnderWine()) {
    EXPECT_EQ(link.outcome, KeptAsVersion::Kept);
    EXPECT_EQ(link.line.text, "..link " + Native(Mirror() + "/link") + " kept as version");
    EXPECT_EQ(TreeOf(RunFolder())["link"], "-> " + outside + "/f.txt");
  }
  EXPECT_EQ(ReadFile(outside + "/f.txt"), "outside");

  // A run folder that already holds "a.txt" makes the keep fail. The earlier copy and the mirror's
  // file both stay as they were.
  Kept(kRun, "a.txt", "kept before");
  const KeepResult again = store.Keep("a.txt");
  EXPECT_EQ(again.line, (VersionLogLine{"..failed to keep file " + Native(Mirror() + "/a.txt") +
                                            " as version (" + Native(Mirror() + "/a.txt") +
                                            ": kept there already)",
                                        false}));
  EXPECT_EQ(TreeOf(RunFolder())["a.txt"], "kept before");
  EXPECT_EQ(TreeOf(Mirror())["a.txt"], "new");

  // A link on the way ("via") stops the keep. So do a path that climbs out, an empty path, "." and
  // an absolute path.
  EXPECT_EQ(Store().Keep("via/f.txt").outcome, KeptAsVersion::Failed);
  for (const char* relative : {"../tgt/M/a.txt", "", ".", "/a.txt"})
    EXPECT_EQ(Store().Keep(relative).outcome, KeptAsVersion::Failed) << relative;
  // A missing entry yields Missing with no log line, so a run can skip it quietly.
  EXPECT_EQ(Store().Keep("none.txt").outcome, KeptAsVersion::Missing);
  EXPECT_EQ(Store().Keep("none.txt").line.text, "");
  // Only a missing entry is nothing to keep: a folder gone on the way means the backup
  // changed under the run.
  EXPECT_EQ(Store().Keep("gone/none.txt").line.text, "..failed to keep " +
                                                         Native(Mirror() + "/gone/none.txt") +
                                                         " as version (No such file or directory)");

  // The versions folder is replaced by a link to outside. The keep fails before writing through
  // it, and the mirror's file stays.
  fs::remove_all(target + "/.vaultwick-versions");
  ASSERT_TRUE(links.Plant(outside, target + "/.vaultwick-versions"));
  EXPECT_EQ(Store().Keep("d/b.txt").outcome, KeptAsVersion::Failed);
  EXPECT_EQ(TreeOf(outside), (Tree{{"f.txt", "outside"}}));
  EXPECT_EQ(TreeOf(Mirror())["d/b.txt"], "B");

  // A mirror that is a link is never entered.
  links.RemoveAll();
  fs::remove_all(Mirror());
  ASSERT_TRUE(links.Plant(outside, Mirror()));
  const KeepResult throughLink = Store().Keep("f.txt");
  EXPECT_EQ(throughLink.line.text, "..failed to keep " + Native(Mirror() + "/f.txt") +
                                       " as version (" + Mirror() + ": Not a directory)");
  EXPECT_EQ(TreeOf(outside), (Tree{{"f.txt", "outside"}}));
  EXPECT_FALSE(fs::exists(target + "/.vaultwick-versions"));

  // The mirror is the target here. Keeping the versions folder itself fails, and it is never
  // copied into its own run folder.
  VersionsFixture inTarget;  // the mirror is the target: its versions folder is never kept
  inTarget.mirrorName = "";
  inTarget.InMirror("a.txt", "A");
  const VersionStore inTargetStore(inTarget.Place(), At(2024, 5, 1));
  ASSERT_EQ(inTargetStore.Keep("a.txt").outcome, KeptAsVersion::Kept);
  EXPECT_EQ(inTargetStore.Keep(".vaultwick-versions").outcome, KeptAsVersion::Failed);
  EXPECT_EQ(TreeOf(inTargetStore.RunFolder()), (Tree{{"a.txt", "A"}}));
  // The skip comes last so that every check above still runs under wine.
  if (testing::UnderWine()) GTEST_SKIP() << testing::kWineKeepsHostLinks;
}

// Across file systems each file is copied (times and bits kept) and then deleted; when the
// copy fails the original stays and nothing half-written is left among the versions.
TEST_F(VersionStoreTest, KeepAcrossFileSystemsCopiesThenDeletes) {
  // A rename hook that reports EXDEV makes each move look like a move to another file system, so
  // the store falls back to copying and then deleting.
  const MoveIo otherFileSystem{
      [](int, const std::string&, int, const std::string&) { return EXDEV; }};
  // Every write fails with ENOSPC. Used with the EXDEV rename, this makes every copied file fail
  // part-way.
  const CopyIo failingWrites{[](int, const void*, std::size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  }};
  const MoveIo otherFileSystemFull{otherFileSystem.rename, &failingWrites};
  for (const MoveIo* io : {&otherFileSystem, &otherFileSystemFull}) {
    const bool full = io == &otherFileSystemFull;
    SCOPED_TRACE(full ? "copy fails" : "copy succeeds");
    VersionsFixture place;
    const std::string file = place.InMirror("a.txt", "A");
    testing::SetModeOf(file, 0640);
    testing::SetMtime(file, 1000000000, 5);
    place.InMirror("d/x", "X");
    place.InMirror("d/s/y", "Y");
    // Under wine a link is the host's, which the keep must leave where it stands.
    testing::LinkPlanter links;
    // A link whose text is "x" shows that a link in a copied folder is made again as a link, not
    // followed.
    if (!testing::UnderWine()) {
      ASSERT_TRUE(links.PlantText("x", place.Mirror() + "/d/l"));
    }
    const Tree before = TreeOf(place.Mirror());
    const VersionStore store(place.Place(), At(2024, 5, 1));
    const KeepResult a = store.Keep("a.txt", {}, io);
    const KeepResult d = store.Keep("d", {}, io);
    // With writes failing, both keeps fail and report "Write failed". Only the link has moved (it
    // was made again without writing data). Every file stays in the mirror, and the run folder
    // holds only folders and the link, with no partial file.
    if (full) {
      EXPECT_EQ(a.outcome, KeptAsVersion::Failed);
      EXPECT_THAT(a.line.text, ::testing::HasSubstr("Write failed"));
      EXPECT_EQ(d.outcome, KeptAsVersion::Failed);
      // The link moved (made again); every file stayed.
      Tree files = before;
      files.erase("d/l");
      EXPECT_EQ(TreeOf(place.Mirror()), files);
      for (const auto& [path, content] : TreeOf(store.RunFolder()))
        EXPECT_EQ(content, path == "d/l" ? "-> x" : "<dir>") << path;
      continue;
    }
    EXPECT_EQ(a.outcome, KeptAsVersion::Kept);
    EXPECT_EQ(d.outcome, KeptAsVersion::Kept);
    // After a successful copy and delete, the run folder matches the mirror as it was before, and
    // the mirror is left empty.
    EXPECT_EQ(TreeOf(store.RunFolder()), before);
    EXPECT_EQ(TreeOf(place.Mirror()), Tree{});
    const vw::fs::FileStat kept = testing::StatOf(store.RunFolder() + "/a.txt");
    // Windows keeps the owner's write bit only, and file times in steps of 100 ns.
    EXPECT_EQ(kept.st_mode & 07777, testing::kSeparator == '/' ? 0640u : 0644u);
    EXPECT_EQ(kept.st_mtim.tv_sec, 1000000000);
    EXPECT_EQ(kept.st_mtim.tv_nsec, testing::kSeparator == '/' ? 5 : 0);
  }
  if (testing::UnderWine())
    GTEST_SKIP() << "wine makes no links (a host link it must not move): the files were kept, "
                    "a link among them was not";
}

// The same with a mirror on another file system for real: a file system mounted there.
TEST_F(VersionStoreTest, KeepFromAMirrorOnAnotherFileSystem) {
#ifdef _WIN32
  GTEST_SKIP() << "no file system can be mounted on a folder here";
#else
  // Mounting tmpfs on the mirror puts it on a different file system from the target, so a real
  // rename gets EXDEV. Without the right to mount, the test is skipped.
  fs::create_directories(Mirror());
  if (mount("tmpfs", Mirror().c_str(), "tmpfs", 0, nullptr) != 0)
    GTEST_SKIP() << "no file system can be mounted here";
  // The destructor unmounts when the test returns, even after a failed expectation, so the temp
  // folder can be removed.
  struct Unmount {
    std::string at;
    ~Unmount() { umount(at.c_str()); }
  } unmount{Mirror()};
  InMirror("d/x", "X");
  InMirror("a.txt", "A");
  const VersionStore store = Store();
  EXPECT_EQ(store.Keep("d").outcome, KeptAsVersion::Kept);
  EXPECT_EQ(store.Keep("a.txt").outcome, KeptAsVersion::Kept);
  EXPECT_EQ(TreeOf(RunFolder()), (Tree{{"a.txt", "A"}, {"d", "<dir>"}, {"d/x", "X"}}));
  EXPECT_EQ(TreeOf(Mirror()), Tree{});
#endif
}

// Two runs that begin in the same second: the second keeps in a folder of its own, which the
// listing, pruning and restore read like any other.
TEST_F(VersionStoreTest, RunsOfOneSecondKeepInFoldersOfTheirOwn) {
  // The first keep uses "2024-05-01 120000". The second store has the same instant, finds that
  // folder already used, and gets "-2".
  InMirror("a.txt", "first");
  ASSERT_EQ(Store().Keep("a.txt").outcome, KeptAsVersion::Kept);
  InMirror("a.txt", "second");
  const VersionStore second = Store();
  const KeepResult kept = second.Keep("a.txt");
  ASSERT_EQ(kept.outcome, KeptAsVersion::Kept) << kept.line.text;
  EXPECT_EQ(second.RunFolder(), Native(Versions() + "/2024-05-01 120000-2"));
  EXPECT_EQ(ReadFile(RunFolder() + "/a.txt"), "first");
  EXPECT_EQ(ReadFile(second.RunFolder() + "/a.txt"), "second");

  Kept("2024-05-01 120000-10", "a.txt", "tenth");
  std::vector<std::string> stamps;
  for (const VersionEntry& entry : Store().List("a.txt").entries) stamps.push_back(entry.stamp);
  // The order is newest first by numeric sequence. Compared as text, "-10" would come before "-2"
  // the other way round.
  EXPECT_THAT(stamps, ::testing::ElementsAre("2024-05-01 120000-10", "2024-05-01 120000-2",
                                             "2024-05-01 120000"));
  // Every folder here dates from 1 May. Seven days before noon on 20 May is 13 May noon, so all
  // three are removed.
  EXPECT_EQ(Store().Prune(7, At(2024, 5, 20)).back().text, "..3 version folders removed");
}

// The limit is 7 days from noon on 20 May, which puts the cutoff at 2024-05-13 12:00:00. Only run
// folders stamped before it are removed.
TEST_F(VersionStoreTest, PruneRemovesRunFoldersOlderThanTheLimit) {
  const std::string outside = temp.MakeDir("outside");
  temp.WriteFile("outside/keep.txt", "outside");
  // "115959" is one second before the cutoff and goes. "120000" is exactly at the cutoff and
  // stays. A future stamp and a name that is no stamp stay too.
  for (const char* stamp : {"2024-05-01 120000", "2024-05-13 115959", "2024-05-13 120000",
                            "2024-05-19 120000", "2024-06-01 000000", "notes"})
    Kept(stamp, "f.txt", stamp);
  // A file and a link are named like old stamps. Neither is removed, and the folder the link
  // points to stays whole.
  WriteAt(Versions() + "/2024-04-01 000000", "a file of that name");
  testing::LinkPlanter links;
  ASSERT_TRUE(links.Plant(outside, Versions() + "/2024-04-02 000000"));
  const DayNumber now = At(2024, 5, 20);

  EXPECT_EQ(
      Store().Prune(7, now),
      (std::vector<VersionLogLine>{
          {"Checking for old versions in " + Native(Versions()) + "..", false},
          {"..version folder " + Native(Versions() + "/2024-05-01 120000") + " removed", true},
          {"..version folder " + Native(Versions() + "/2024-05-13 115959") + " removed", true},
          {"..2 version folders removed", false}}));
  Tree left = TreeOf(Versions());
  EXPECT_THAT(left, ::testing::Not(::testing::Contains(::testing::Key("2024-05-01 120000"))));
  for (const char* kept :
       {"2024-05-13 120000/f.txt", "2024-05-19 120000/f.txt", "2024-06-01 000000/f.txt",
        "notes/f.txt", "2024-04-01 000000", "2024-04-02 000000"})
    EXPECT_THAT(left, ::testing::Contains(::testing::Key(kept)));
  EXPECT_EQ(TreeOf(outside), (Tree{{"keep.txt", "outside"}}));

  // A second prune finds nothing old and says so.
  EXPECT_EQ(Store().Prune(7, now),
            (std::vector<VersionLogLine>{
                {"Checking for old versions in " + Native(Versions()) + "..", false},
                {"..no version folders removed.", false}}));
  // A limit of 0 prunes nothing and logs nothing. A target without a versions folder also gives no
  // lines at all.
  EXPECT_TRUE(Store().Prune(0, now + 1000).empty());
  VersionsFixture empty;
  EXPECT_TRUE(VersionStore(empty.Place()).Prune(7, now).empty());
}

// Sizes are content lengths: "cur" is 3, "v1" is 2, "ver2" is 4. Each row shows size/files.
TEST_F(VersionStoreTest, ListGivesTheCopyThenEveryKeptVersionNewestFirst) {
  InMirror("d/a.txt", "cur");
  InMirror("top.txt", "12345");
  Kept("2024-05-01 120000", "d/a.txt", "v1");
  Kept("2024-05-02 120000", "d/a.txt", "ver2");
  Kept("2024-05-02 120000", "d/b.txt", "b");
  Kept("2024-05-03 120000", "e/x", "x");
  // A folder whose name is no stamp is never read as a run.
  Kept("not a stamp", "d/a.txt", "never listed");
  auto rows = [](const VersionListing& listing) {
    std::vector<std::string> text;
    for (const VersionEntry& e : listing.entries)
      text.push_back((e.stamp.empty() ? "current" : e.stamp) + " " +
                     (e.kind == VersionKind::File ? "file " : "folder ") + e.path + " " +
                     std::to_string(e.size) + "/" + std::to_string(e.files));
    EXPECT_TRUE(listing.unreadable.empty());
    return text;
  };
  EXPECT_THAT(
      rows(Store().List("d/a.txt")),
      ::testing::ElementsAre("current file d/a.txt 3/1", "2024-05-02 120000 file d/a.txt 4/1",
                             "2024-05-01 120000 file d/a.txt 2/1"));
  // "./d/" is read as "d". The 2 May run holds d/a.txt (4) and d/b.txt (1), which gives 5/2. The
  // current d holds only a.txt, which gives 3/1.
  EXPECT_THAT(rows(Store().List("./d/")),
              ::testing::ElementsAre("current folder d 3/1", "2024-05-02 120000 folder d 5/2",
                                     "2024-05-01 120000 folder d 2/1"));
  // For the whole mirror, the current row adds d/a.txt and top.txt (3 + 5 = 8 bytes, 2 files).
  // Kept files then follow one row each, newest run first and by path within a run.
  EXPECT_THAT(rows(Store().List("")),
              ::testing::ElementsAre("current folder  8/2", "2024-05-03 120000 file e/x 1/1",
                                     "2024-05-02 120000 file d/a.txt 4/1",
                                     "2024-05-02 120000 file d/b.txt 1/1",
                                     "2024-05-01 120000 file d/a.txt 2/1"));
  // A path with neither a current copy nor a kept version gives no rows at all.
  EXPECT_TRUE(rows(Store().List("nothing")).empty());

  // The mirror is the target here. The current row counts only a.txt (1 byte, 1 file), not the
  // versions folder inside it.
  VersionsFixture inTarget;  // the versions folder inside the mirror is no part of it
  inTarget.mirrorName = "";
  inTarget.InMirror("a.txt", "A");
  inTarget.Kept(kRun, "a.txt", "old");
  EXPECT_THAT(rows(VersionStore(inTarget.Place()).List("")),
              ::testing::ElementsAre("current folder  1/1", std::string(kRun) + " file a.txt 3/1"));
}

TEST_F(VersionStoreTest, ListNamesTheFoldersItCannotRead) {
  InMirror("a.txt", "A");
  Kept(kRun, "a.txt", "old");
#ifndef _WIN32
  // Mode 0 does not stop root. The listing therefore runs as another user, through the listed
  // folders on the way, so that reading the run folder is denied.
  chmod(RunFolder().c_str(), 0);
  EXPECT_TRUE(
      testing::AsNobody({temp.path(), target, target + "/.vaultwick-versions", Versions()}, [&] {
        const VersionListing listing = Store().List("");
        return listing.unreadable.size() == 1 &&
               listing.unreadable[0] == RunFolder() + ": Permission denied";
      }));
  // The bits are given back so that the tests below can read the run folder and it can be removed.
  chmod(RunFolder().c_str(), 0700);
#endif

  // The versions folder becomes a link. The current copy is still listed, and the versions path is
  // reported as "Not a directory" instead of being followed.
  const std::string outside = temp.MakeDir("outside");
  fs::remove_all(target + "/.vaultwick-versions");
  testing::LinkPlanter links;
  ASSERT_TRUE(links.Plant(outside, target + "/.vaultwick-versions"));
  const VersionListing listing = Store().List("a.txt");
  EXPECT_EQ(listing.entries.size(), 1u);
  EXPECT_EQ(listing.unreadable, std::vector<std::string>{Versions() + ": Not a directory"});
#ifdef _WIN32
  GTEST_SKIP() << "no switching users on Windows, and no permission bits but read-only: the "
                  "unreadable run folder was not checked (the linked versions folder was)";
#endif
}

}  // namespace
}  // namespace vw
