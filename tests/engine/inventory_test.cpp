#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <atomic>
#include <climits>
#include <filesystem>
#include <optional>
#include <set>

#include <gtest/gtest.h>

#include "common/file_age.h"
#include "common/temp_dir.h"
#include "engine/build_file_list.h"
#include "engine/fast_copy.h"
#include "engine/file_record.h"
#include "engine/mask_filter.h"
#include "engine/part_file_leftovers.h"
#include "engine_fixture.h"
#include "util/remove_tree.h"
#include "util/unique_fd.h"
#include "util/wildcard.h"

namespace vw {
namespace {

using testing::Exists;
using testing::kSeparator;
using testing::TempDir;

TEST(FileRecordTest, ReadersOfWellFormedAndMalformedTexts) {
  struct Case {
    std::string text, path;
    double time;
    std::int64_t size;
  } cases[] = {
      {"abc", "abc", -1, -1},
      {"p|1,5|x|0|", "p", 1.5, -1},
      {"p|1,5|", "p", 1.5, -1},
      {"p|", "p", -1, -1},
      {"p|zz|12|", "p", -1, 12},
      {"/d/a.txt|45000,25|1024|33188|", "/d/a.txt", 45000.25, 1024},
      // A name holding the separator stays whole: the numbers are read from the right.
      {"/d/a|b|c.txt|45000,5|7|33188|", "/d/a|b|c.txt", 45000.5, 7},
      {"/d/x||y|1|2|3|", "/d/x||y", 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(RecordPath(c.text), c.path);
    EXPECT_DOUBLE_EQ(RecordTime(c.text), c.time);
    EXPECT_EQ(RecordSize(c.text), c.size);
  }
  std::string record = FormatRecord("/d/a|b", 45000.125, 5368709120LL, 33188);
  EXPECT_EQ(record, "/d/a|b|45000,125|5368709120|33188|");
  EXPECT_EQ(RecordPath(record), "/d/a|b");
}

class InventoryTest : public ::testing::Test {
 protected:
  std::vector<std::string> Paths(const FileInventory& list) {
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < list.Count(); ++i) paths.push_back(list.Path(i));
    return paths;
  }
  TempDir temp;
};

// Every folder is listed, those whose names begin with "." too, but the versions folder.
TEST_F(InventoryTest, ListsFilesDepthFirstLeavingOutTheVersionsFolder) {
  std::string root = temp.MakeDir("root");
  temp.WriteFile("root/a.txt", "12345");
  temp.WriteFile("root/.profile", "p");
  temp.WriteFile("root/empty", "");
  temp.WriteFile("root/sub/b.txt", "bb");
  temp.WriteFile("root/sub/deeper/c.txt", "c");
  temp.WriteFile("root/z.txt", "z");
  temp.WriteFile("root/.cache/hidden.txt", "h");
  temp.WriteFile("root/sub/.git/config", "x");
  temp.WriteFile("root/.vaultwick-versions/2024-05-01 120000/a.txt", "kept");

  FileInventory list;
  BuildFileList(list, root);
  // The root ends with the native separator; the names below it are joined with "/".
  const std::string top = root + kSeparator;
  EXPECT_EQ(list.Root(), top);
  std::vector<std::string> paths = Paths(list);
  std::set<std::string> got(paths.begin(), paths.end());
  std::set<std::string> want = {top + "a.txt",
                                top + ".profile",
                                top + "empty",
                                top + "sub/b.txt",
                                top + "sub/deeper/c.txt",
                                top + "z.txt",
                                top + ".cache/hidden.txt",
                                top + "sub/.git/config"};
  EXPECT_EQ(got, want);
  // Depth first: the records below sub/ stand together.
  auto first = std::find_if(paths.begin(), paths.end(),
                            [&](auto& p) { return p.rfind(top + "sub/", 0) == 0; });
  ASSERT_NE(first, paths.end());
  EXPECT_TRUE(
      std::all_of(first, first + 2, [&](auto& p) { return p.rfind(top + "sub/", 0) == 0; }));

  const std::optional<std::size_t> a = list.Find("a.txt");
  ASSERT_TRUE(a);
  EXPECT_EQ(list.Size(*a), 5);
  EXPECT_EQ(list.Size(list.Find("empty").value()), 0);
  EXPECT_EQ(list.RecordText(*a).substr(0, root.size() + 7), top + "a.txt|");
  EXPECT_EQ(RecordSize(list.RecordText(*a)), 5);
  EXPECT_TRUE(S_ISREG(list.Attributes(*a)));

  // A trailing separator on the root gives the same paths; a second call appends.
  FileInventory again;
  BuildFileList(again, top);
  EXPECT_EQ(Paths(again), paths);
  BuildFileList(again, root);
  EXPECT_EQ(again.Count(), 2 * paths.size());
  EXPECT_EQ(again.Find("a.txt"), a);  // the first of two equal records
}

// Records are packed (names in an arena, a folder instead of a path, 48-bit times, 32-bit
// sizes): values beyond what a packed field holds, long names and blocks that fill up must
// all read back as they went in.
TEST(FileInventoryTest, EveryValueReadsBackAsItWasAdded) {
  const std::string longName(300, 'n');
  const std::string longestPath = std::string(65534, 'p') + "/";
  struct Case {
    std::string path;
    std::int64_t timeMs, size;
    std::uint32_t mode;
  } cases[] = {
      {"a.txt", 1700000000987LL, 5, 0100644},
      {"big", -1, 5368709120LL, 0100600},
      {"d/huge", kFileTimeLimitMs, 4294967295LL, 0120777},
      {"d/4GiB-2", -kFileTimeLimitMs, 4294967294LL, 0},
      {"d/e/unreadable", FileInventory::kUnreadableTime, -1, 0},
      {"d/e/edge", (std::int64_t{1} << 47) - 1, 0, 0100644},
      {"d/e/past-edge", -(std::int64_t{1} << 47), 1, 0100644},
      {"d/" + longName, 0, 255, 0100644},
      {"/abs//x", 12, 13, 0100644},
      {"", 1, 2, 0},
  };
  FileInventory list;
  list.SetRoot("/r/");
  for (const Case& c : cases) ASSERT_TRUE(list.Add(c.path, c.timeMs, c.size, c.mode)) << c.path;
  // Enough records to fill several blocks of records and of names.
  for (int i = 0; i < 20000; ++i)
    ASSERT_TRUE(list.Add("many/" + std::to_string(i % 7) + "/file" + std::to_string(i) + ".dat", i,
                         i, 0100644));
  EXPECT_FALSE(list.Add(longestPath + "x", 0, 0, 0));  // a relative path over 65535 bytes
  ASSERT_EQ(list.Count(), std::size(cases) + 20000);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.path);
    EXPECT_EQ(list.RelativePath(i), c.path);
    EXPECT_EQ(list.Path(i), "/r/" + c.path);
    EXPECT_EQ(list.TimeMs(i), c.timeMs);
    EXPECT_EQ(list.Size(i), c.size);
    EXPECT_EQ(list.Attributes(i), c.mode);
    EXPECT_EQ(list.Find(c.path), i);
  }
  EXPECT_TRUE(list.HasEmptyPath(std::size(cases) - 1));
  EXPECT_FALSE(list.HasEmptyPath(0));
  for (int i = 0; i < 20000; i += 997) {
    const std::string path = "many/" + std::to_string(i % 7) + "/file" + std::to_string(i) + ".dat";
    const std::optional<std::size_t> found = list.Find(path);
    ASSERT_EQ(found, std::size(cases) + i);
    EXPECT_EQ(list.RelativePath(*found), path);
    EXPECT_EQ(list.Size(*found), i);
  }
  // Only whole names and whole folders match.
  for (const char* missing : {"a.tx", "a.txt/", "d", "d/e", "many/7/file7.dat", "abs//x", "//x"})
    EXPECT_EQ(list.Find(missing), std::nullopt) << missing;
  EXPECT_EQ(list.FolderPath(list.FindFolder("d/e/").value()), "d/e/");
  EXPECT_EQ(list.FindFolder("d/e"), std::nullopt);
  EXPECT_EQ(list.FindFolder(""), FileInventory::kRootFolder);
  EXPECT_EQ(list.ListedStat(list.FindFolder("d/").value()), nullptr);  // added, never listed

  list.Clear();
  EXPECT_TRUE(list.Empty());
  EXPECT_EQ(list.Find("a.txt"), std::nullopt);
  EXPECT_EQ(list.FolderCount(), 1u);
  ASSERT_TRUE(list.Add("a.txt", 1, 2, 3));
  EXPECT_EQ(list.Find("a.txt"), 0u);
}

TEST_F(InventoryTest, MissingOrEmptyRootGivesNothing) {
  FileInventory list;
  BuildFileList(list, temp / "nothing");
  BuildFileList(list, temp.MakeDir("empty"));
  EXPECT_TRUE(list.Empty());
  EXPECT_TRUE(list.FailedFolders().empty());
}

// An abort stops the listing; what was not listed counts as unreadable, so no pass could
// take the missing records for deleted files.
TEST_F(InventoryTest, AbortStopsTheListingAndProtectsTheRest) {
  temp.WriteFile("r/a.txt", "a");
  temp.WriteFile("r/sub/b.txt", "b");
  std::atomic<bool> abort{true};
  FileInventory list;
  BuildFileList(list, temp / "r", {nullptr, nullptr, &abort});
  EXPECT_TRUE(list.Empty());
  EXPECT_TRUE(list.BelowFailedFolder("a.txt"));
  EXPECT_TRUE(list.BelowFailedFolder("sub/b.txt"));
}

TEST_F(InventoryTest, FullSizesAndMillisecondTimes) {
  std::string root = temp.MakeDir("r");
  std::string big = temp.WriteFile("r/big", "");
  std::error_code ec;
  std::filesystem::resize_file(big, 5368709120LL, ec);  // sparse, 5 GiB
  ASSERT_FALSE(ec) << ec.message();
  testing::SetMtime(big, 1700000000, 987654321);
  FileInventory list;
  BuildFileList(list, root);
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_EQ(list.Size(0), 5368709120LL);
  EXPECT_EQ(list.TimeMs(0), 1700000000987LL);
  EXPECT_EQ(list.Time(0), FileTimeToDayNumber({1700000000, 987000000}));
}

TEST_F(InventoryTest, LinksLoopsAndSpecialFiles) {
  std::string root = temp.MakeDir("r");
  temp.WriteFile("outside/o.txt", "o");
  temp.WriteFile("r/sub/f.txt", "f");
  testing::LinkPlanter links;
  ASSERT_TRUE(links.Plant(temp / "outside", root + "/linked"));
  ASSERT_TRUE(links.PlantText("..", root + "/sub/loop"));         // a cycle
  ASSERT_TRUE(links.PlantText("nowhere", root + "/dangling"));    // target missing
  ASSERT_TRUE(links.PlantText("sub/f.txt", root + "/filelink"));  // a link to a file
#ifndef _WIN32
  ASSERT_EQ(mkfifo((root + "/fifo").c_str(), 0600), 0);
#endif

  FileInventory list;
  BuildFileList(list, root);
  std::vector<std::string> paths = Paths(list);
  std::set<std::string> got(paths.begin(), paths.end());
  const std::string top = root + kSeparator;
  std::set<std::string> want = {top + "sub/f.txt", top + "linked/o.txt", top + "filelink"};
  EXPECT_EQ(got, want);
  EXPECT_TRUE(list.FailedFolders().empty());
#ifdef _WIN32
  GTEST_SKIP() << "no FIFOs on Windows (the links were checked)";
#endif
}

TEST_F(InventoryTest, MasksAndCopyTemporaries) {
  std::string root = temp.MakeDir("r");
  temp.WriteFile("r/keep.txt", "k");
  temp.WriteFile("r/sub/skip.TMP", "s");
  std::string stale = temp.WriteFile("r/.~vaultwick-part-abcd1234", "partial");
  const std::string link = root + "/.~vaultwick-part-link0001";
  testing::LinkPlanter links;
  ASSERT_TRUE(links.PlantText("keep.txt", link));
  testing::WaitUntilOlder(stale);
  const PartFileLeftovers leftovers;
  std::vector<std::string> masks = {"*.tmp"};

  FileInventory source;
  BuildFileList(source, root, {&masks, nullptr});
  EXPECT_EQ(source.Count(), 3u);  // the temporary is an ordinary file in a source tree
  EXPECT_FALSE(source.Find("sub/skip.TMP"));
  EXPECT_TRUE(Exists(stale));

  FileInventory target;
  BuildFileList(target, root, {&masks, &leftovers, nullptr, false});
  EXPECT_EQ(target.Count(), 1u);
  EXPECT_TRUE(target.Find("keep.txt"));
  EXPECT_FALSE(Exists(stale));  // a killed copy's leftover is removed
  EXPECT_TRUE(Exists(link));    // a link of that name is not, nor listed
}

// Only regular files of exactly the names a copy or a restore gives its temporaries, and
// only those that last changed before the sweep began.
TEST_F(InventoryTest, PartFileSweepRemovesOnlyOldLeftoversOfItsOwnNames) {
  const std::string root = temp.MakeDir("r");
  const std::vector<std::string> removed = {".~vaultwick-part-abcd1234",
                                            ".~vaultwick-restore-0z9y8x7w"};
  std::vector<std::string> userFiles = {
      ".~vaultwick-part-abcd123",      ".~vaultwick-part-abcd12345", "~vaultwick-part-abcd1234",
      ".~vaultwick-part-abcd1234.txt", ".~vaultwick-parts-abcd1234", ".~vaultwick-part-abcd_234",
      ".~vaultwick-restore-abcd1234~"};
  // On Windows a name that differs only in case is the leftover itself, and a dangling link is
  // no entry wine lists.
  const bool posix = kSeparator == '/';
  if (posix) userFiles.push_back(".~vaultwick-part-ABCD1234");
  for (const std::string& name : removed) temp.WriteFile("r/" + name, "half");
  for (const std::string& name : userFiles) temp.WriteFile("r/" + name, "the user's");
  testing::LinkPlanter links;
  if (posix) {
    ASSERT_TRUE(links.PlantText("elsewhere", root + "/.~vaultwick-part-link0001"));
  }
  temp.MakeDir("r/.~vaultwick-part-folder01");
  temp.WriteFile("r/.~vaultwick-part-folder01/inside", "kept");
  testing::WaitUntilOlder(root + "/.~vaultwick-part-folder01");
  PartFileLeftovers sweep;
  const std::string fresh = temp.WriteFile("r/.~vaultwick-part-fresh001", "being written");

  UniqueFd folder(fs::OpenFolder(root));
  sweep.SweepFolder(folder.get());
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(root))
    left.insert(entry.path().filename().string());
  std::set<std::string> expected(userFiles.begin(), userFiles.end());
  expected.insert({".~vaultwick-part-folder01", ".~vaultwick-part-fresh001"});
  if (posix) expected.insert(".~vaultwick-part-link0001");
  EXPECT_EQ(left, expected);
  EXPECT_EQ(testing::ReadFile(root + "/.~vaultwick-part-folder01/inside"), "kept");
  if (!posix)
    GTEST_SKIP() << "names that differ only in case are one file on Windows, and wine lists no "
                    "dangling link: the upper-case name and the link were not checked";
}

// Fixed answers for both the run's filter and IsMaskedOut, so that a fault the two share cannot
// hide. The names hold no wildcards: a file name is compared as it is.
TEST(MaskFilterTest, MasksOutExactlyTheExpectedNames) {
  const std::vector<std::string> names = {
      "report.BAK", "report.bak.txt", "x.~1", "x~.1",    "ab.TMP",   "a.tm", "file00001.dat",
      "data.",      "DATA.csv",       "ba",   "Xab",     "KÄSE.txt", "käse", "kase",
      "abc",        "A-B-C",          "acb",  "a-b-c.x", ".profile", "tmp"};
  const struct {
    std::vector<std::string> masks;
    std::set<std::string> maskedOut;
  } cases[] = {
      {{"*.bak", "*.~*", "*.tmp"}, {"report.BAK", "x.~1", "ab.TMP"}},
      {{"?a*", "data.*"}, {"data.", "DATA.csv", "ba", "Xab", "kase"}},
      {{"*Käse*"}, {"KÄSE.txt", "käse"}},
      {{"a*b*c"}, {"abc", "A-B-C"}},
      {{"a*b*c", "*"}, {names.begin(), names.end()}},
      {{}, {}},
  };
  for (const auto& c : cases) {
    MaskFilter filter(&c.masks);
    std::string maskText;
    for (const std::string& mask : c.masks) maskText += " " + mask;
    for (const std::string& name : names) {
      const bool expected = c.maskedOut.count(name) > 0;
      EXPECT_EQ(filter.IsMaskedOut(name), expected) << name << " /" << maskText;
      EXPECT_EQ(IsMaskedOut(name, c.masks), expected) << name << " /" << maskText;
    }
  }
  EXPECT_FALSE(MaskFilter(nullptr).IsMaskedOut("a.bak"));
}

TEST_F(InventoryTest, UnreadableFolderIsRemembered) {
#ifdef _WIN32
  GTEST_SKIP() << "no switching users on Windows, and no permission bits but read-only";
#else
  if (geteuid() != 0) GTEST_SKIP() << "needs root to switch to the user nobody";
  std::string root = temp.MakeDir("r");
  temp.WriteFile("r/ok.txt", "o");
  std::string locked = temp.MakeDir("r/locked");
  temp.WriteFile("r/locked/x.txt", "x");
  chmod((root + "/ok.txt").c_str(), 0644);
  chmod(locked.c_str(), 0);
  EXPECT_TRUE(testing::AsNobody({temp.path(), root}, [&] {
    FileInventory list;
    BuildFileList(list, root);
    return list.Count() == 1 && list.FailedFolders() == std::vector<std::string>{"locked/"} &&
           list.BelowFailedFolder("locked/x.txt") && !list.BelowFailedFolder("lockedx.txt");
  }));
  // A root that exists but cannot be listed fails as a whole.
  chmod(root.c_str(), 0);
  EXPECT_TRUE(testing::AsNobody({temp.path()}, [&] {
    FileInventory list;
    BuildFileList(list, root);
    return list.Empty() && list.FailedFolders() == std::vector<std::string>{""};
  }));
  chmod(root.c_str(), 0700);
  chmod(locked.c_str(), 0700);
#endif
}

TEST_F(InventoryTest, TreeDeeperThanThePathLimit) {
  std::string root = temp.MakeDir("r");
  const std::string name = testing::MakeDeepTree(root, PATH_MAX + 1000);
  ASSERT_FALSE(name.empty());
  FileInventory list;
  BuildFileList(list, root);
  ASSERT_EQ(list.Count(), 1u);
  EXPECT_GT(list.Path(0).size(), static_cast<std::size_t>(PATH_MAX));
  EXPECT_EQ(list.Size(0), 4);
  // The temporary folder's own clean-up works on paths; remove the deep tree by descriptors.
  UniqueFd parent(fs::OpenFolder(root));
  EXPECT_TRUE(RemoveTreeAt(parent.get(), name));
}

}  // namespace
}  // namespace vw
