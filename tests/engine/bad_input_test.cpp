// Faults and awkward input during a run: the run logs them, ends cleanly, never changes the
// source, and the next run brings the backup back to an exact mirror.
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/file_age.h"
#include "common/scoped_env.h"
#include "engine/build_file_list.h"
#include "engine/copy_pass.h"
#include "engine/delete_pass.h"
#include "engine_fixture.h"
#include "util/remove_tree.h"
#include "util/text.h"

namespace vw {
namespace {

using ::testing::Contains;
using ::testing::Not;
using vw::testing::Exists;
using vw::testing::Native;
using vw::testing::ReadFile;

class BadInputTest : public ::testing::Test, public testing::EngineFixture {
 protected:
  bool Has(const std::string& line) {
    std::vector<std::string> lines = Lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
#ifndef _WIN32
  bool AsNobody(const std::function<bool()>& check) {
    return testing::AsNobody({temp.path(), source, target, data}, check);
  }
#endif
  bool PrintAndHas(const std::string& line) {
    if (Has(line)) return true;
    for (const std::string& l : Lines()) fprintf(stderr, "  log: %s\n", l.c_str());
    fprintf(stderr, "  missing: %s\n", line.c_str());
    return false;
  }
  std::string MirrorRel() const {
    return Mirror().substr(target.size() + 1);
  }
};

TEST_F(BadInputTest, FullDiskKeepsTheOldCopyAndTheNextRunRepairs) {
  temp.WriteFile("src/data.bin", std::string(70000, 'n'));
  temp.WriteFile("tgt/" + MirrorRel() + "/data.bin", "old good copy");
  CopyIo full;
  full.write = [](int, const void*, std::size_t) -> ssize_t {
    errno = ENOSPC;
    return -1;
  };
  engine.SetCopyIo(&full);
  EXPECT_TRUE(RunBackup());
  EXPECT_TRUE(Has("..failed to copy " + Native(source + "/data.bin") +
                  " (68,36 KB): Write failed at pos 0"));
  EXPECT_TRUE(Has("..error(s) while copying, 0/1 files copied"));
  EXPECT_EQ(ReadFile(Mirror() + "/data.bin"), "old good copy");

  engine.SetCopyIo(nullptr);
  EXPECT_TRUE(RunBackup());
  EXPECT_EQ(ReadFile(Mirror() + "/data.bin"), std::string(70000, 'n'));
}

TEST_F(BadInputTest, FilesVanishingOrShrinkingDuringTheRun) {
  for (int i = 0; i < 30; ++i) temp.WriteFile("src/f" + std::to_string(i), "x");
  // At the first event pumping (after ten copies) every file not yet copied disappears.
  onPump = [this] {
    for (int i = 0; i < 30; ++i) {
      std::string name = "/f" + std::to_string(i);
      if (!Exists(Mirror() + name)) std::filesystem::remove(source + name);
    }
    onPump = {};
  };
  EXPECT_TRUE(RunBackup());
  EXPECT_EQ(Lines().back(), "Backup ready (2,37 min).");
  EXPECT_TRUE(Has("..10/10 files copied"));

  // A file that shrinks while it is copied fails with the copy's own text. (No deletion
  // pass, whose own event pumping would shrink it before the copy starts.)
  settings.synchronize = false;
  std::string big = temp.WriteFile("src/shrinks", std::string(3 << 20, 's'));
  onPump = [big] { std::filesystem::resize_file(big, 1572864); };
  state.copyProgressPump.DueOnNextCall();  // the first report of the copy lets events run
  ClearLog();
  EXPECT_TRUE(RunBackup());
  EXPECT_TRUE(Has("..failed to copy " + Native(big) + " (3,00 MB): Nothing read at 1572864"));
  EXPECT_FALSE(Exists(Mirror() + "/shrinks"));
  onPump = {};
  EXPECT_TRUE(RunBackup());
  EXPECT_EQ(ReadFile(Mirror() + "/shrinks"), std::string(1572864, 's'));
}

TEST_F(BadInputTest, AFileRewrittenWhileItIsCopiedIsCopiedAgain) {
  settings.synchronize = false;
  const std::string file = temp.WriteFile("src/video.bin", std::string(3 << 20, 'o'));
  testing::SetMtime(file, 1600000000);
  // At the first report of the copy the file is rewritten in place: same size, new bytes.
  state.copyProgressPump.DueOnNextCall();
  onPump = [&] {
    std::ofstream(file, std::ios::in | std::ios::out | std::ios::binary)
        << std::string(3 << 20, 'n');
    onPump = {};
  };
  EXPECT_TRUE(RunBackup());
  EXPECT_TRUE(Has("..file " + Native(file) + " changed while copying"));
  EXPECT_TRUE(Has("..error(s) while copying, 0/1 files copied"));
  EXPECT_FALSE(Exists(Mirror() + "/video.bin"));  // no copy of no one moment

  ClearLog();
  EXPECT_EQ(engine.Run(source, source, target).verdict, RunVerdict::Succeeded);
  EXPECT_TRUE(Has("..1/1 files copied"));
  EXPECT_EQ(ReadFile(Mirror() + "/video.bin"), std::string(3 << 20, 'n'));
  EXPECT_EQ(testing::StatOf(Mirror() + "/video.bin").st_mtim.tv_nsec,
            testing::StatOf(file).st_mtim.tv_nsec);
}

// A folder that became a file, and a file that became a folder: under synchronize the backup's
// entry of the other kind goes and the new one is copied; without it the run says why it
// cannot, keeps the old entry and does not count as a success.
TEST_F(BadInputTest, AFolderReplacedByAFileOrTheOtherWayRound) {
  struct Case {
    bool folderBecomesFile;
    bool synchronize;
    RunVerdict verdict;
    std::string line;  // "" for none
  } cases[] = {
      {true, true, RunVerdict::Succeeded, ""},
      {true, false, RunVerdict::CompletedWithErrors,
       "..cannot replace folder " + Native(Mirror() + "/x") +
           " by a file while synchronize is off"},
      {false, true, RunVerdict::Succeeded, ""},
      {false, false, RunVerdict::CompletedWithErrors,
       "..cannot replace file " + Native(Mirror() + "/x") +
           " by a folder while synchronize is off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.folderBecomesFile ? "folder to file" : "file to folder") +
                 (c.synchronize ? ", synchronize" : ""));
    std::filesystem::remove_all(source);
    std::filesystem::remove_all(Mirror());
    settings.synchronize = c.synchronize;
    if (c.folderBecomesFile) {
      temp.WriteFile("src/x/a.txt", "a");
      temp.WriteFile("src/x/b.txt", "b");
    } else {
      temp.WriteFile("src/x", "a file");
    }
    state.abort = false;
    ASSERT_EQ(engine.Run(source, source, target).verdict, RunVerdict::Succeeded);
    std::filesystem::remove_all(source);
    if (c.folderBecomesFile) {
      temp.WriteFile("src/x", "now a file");
    } else {
      temp.WriteFile("src/x/inner.txt", "now in a folder");
    }
    ClearLog();
    EXPECT_EQ(engine.Run(source, source, target).verdict, c.verdict);
    if (!c.line.empty()) {
      EXPECT_TRUE(PrintAndHas(c.line));
    }
    // The backup holds the new entry, or the old one whole.
    const bool replaced = c.verdict == RunVerdict::Succeeded;
    const bool fileNow = c.folderBecomesFile == replaced;
    ASSERT_EQ(S_ISREG(testing::StatOf(Mirror() + "/x").st_mode), fileNow);
    if (c.folderBecomesFile) {
      EXPECT_EQ(ReadFile(Mirror() + (replaced ? "/x" : "/x/a.txt")), replaced ? "now a file" : "a");
    } else {
      EXPECT_EQ(ReadFile(Mirror() + (replaced ? "/x/inner.txt" : "/x")),
                replaced ? "now in a folder" : "a file");
    }
  }
}

TEST(FileTimeMsTest, TimesFarOutsideAreHeld) {
  const std::int64_t limit = kFileTimeLimitMs;
  struct Case {
    std::int64_t seconds;
    long nanoseconds;
    std::int64_t ms;
  } cases[] = {
      {0, 999999999, 999},
      {1600000000, 5000000, 1600000000005},
      {-1, 0, -1000},
      {9000000000000000000, 0, limit},
      {-9000000000000000000, 0, -limit},
      {std::numeric_limits<std::int64_t>::max(), 999999999, limit},
      {std::numeric_limits<std::int64_t>::min(), 0, -limit},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FileTimeMs({static_cast<time_t>(c.seconds), c.nanoseconds}), c.ms) << c.seconds;
}

// A file system that keeps 64-bit seconds (tmpfs) takes times of ±9e18 s: the run lists,
// compares, shows and copies them, and the next run finds nothing to do.
TEST(FarTimesTest, FilesWithTimesFarOutsideAreBackedUp) {
#ifdef _WIN32
  GTEST_SKIP() << "no tmpfs: Windows file times end in the year 30828";
#else
  struct stat shm;
  if (stat("/dev/shm", &shm) != 0 || access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no writable /dev/shm";
  testing::ScopedEnv tmp("TMPDIR", "/dev/shm");
  testing::EngineFixture f;
  f.settings.showActions = f.settings.showChanged = true;
  f.host.changesAnswers = {ChangesAnswer::Continue, ChangesAnswer::Continue,
                           ChangesAnswer::Continue};
  const std::string future = f.temp.WriteFile("src/future.txt", "f");
  const std::string past = f.temp.WriteFile("src/past.txt", "p");
  testing::SetMtime(future, 9000000000000000000);
  testing::SetMtime(past, -9000000000000000000);
  if (testing::StatOf(future).st_mtim.tv_sec != 9000000000000000000)
    GTEST_SKIP() << "file times are clamped here";
  EXPECT_EQ(f.engine.Run(f.source, f.source, f.target).verdict, RunVerdict::Succeeded);
  EXPECT_EQ(ReadFile(f.Mirror() + "/future.txt"), "f");
  // Swapped times: a change each way.
  testing::SetMtime(future, -9000000000000000000);
  testing::SetMtime(past, 9000000000000000000);
  EXPECT_EQ(f.engine.Run(f.source, f.source, f.target).verdict, RunVerdict::Succeeded);
  EXPECT_EQ(testing::StatOf(f.Mirror() + "/past.txt").st_mtim.tv_sec, 9000000000000000000);
  f.ClearLog();
  EXPECT_EQ(f.engine.Run(f.source, f.source, f.target).verdict, RunVerdict::Succeeded);
  EXPECT_THAT(f.Lines(), Not(Contains(::testing::HasSubstr("files copied"))));
#endif
}

TEST_F(BadInputTest, OddNamesLoopsAndLeftovers) {
  // Names of bytes that are no UTF-8, or with "|", cannot be made on Windows.
  const bool oddNames = testing::kSeparator == '/';
  if (oddNames) {
    temp.WriteFile("src/bad\xff\xfe name.txt", "latin1");
    temp.WriteFile("src/pipe|in|name.txt", "pipes");
  }
  temp.WriteFile("src/sub/x.txt", "x");
  testing::LinkPlanter links;
  ASSERT_TRUE(links.PlantText("..", source + "/sub/loop"));
  // A temporary file that a killed run left behind.
  testing::WaitUntilOlder(
      temp.WriteFile("tgt/" + MirrorRel() + "/sub/.~vaultwick-part-zzzzzzzz", "half"));
  EXPECT_TRUE(RunBackup());
  EXPECT_TRUE(Has(oddNames ? "..3/3 files copied" : "..1/1 files copied"));
  if (oddNames) {
    EXPECT_EQ(ReadFile(Mirror() + "/bad\xff\xfe name.txt"), "latin1");
    EXPECT_EQ(ReadFile(Mirror() + "/pipe|in|name.txt"), "pipes");
  }
  EXPECT_EQ(ReadFile(Mirror() + "/sub/x.txt"), "x");
  EXPECT_FALSE(Exists(Mirror() + "/sub/.~vaultwick-part-zzzzzzzz"));
  EXPECT_FALSE(Exists(Mirror() + "/sub/loop"));
  if (!oddNames)
    GTEST_SKIP() << "names with bytes that are no UTF-8 or with \"|\" cannot be made on Windows";
}

TEST_F(BadInputTest, MaskedFilesAreNeitherCopiedNorDeleted) {
  settings.maskList = {"*.tmp"};
  temp.WriteFile("src/keep.txt", "k");
  temp.WriteFile("src/scratch.TMP", "s");
  temp.WriteFile("tgt/" + MirrorRel() + "/old.tmp", "kept in backup");
  EXPECT_TRUE(RunBackup());
  EXPECT_FALSE(Exists(Mirror() + "/scratch.TMP"));
  EXPECT_EQ(ReadFile(Mirror() + "/old.tmp"), "kept in backup");
  EXPECT_EQ(ReadFile(Mirror() + "/keep.txt"), "k");
}

TEST_F(BadInputTest, FilesNamedLikePatternsAreBackedUp) {
  settings.maskList = {"*.bak", "*.~*", "*.tmp"};
#ifdef _WIN32
  GTEST_SKIP() << "\"*\" and \"?\" cannot be part of a file name on Windows";
#endif
  const std::vector<std::string> names = {"notes*2024.txt", "a*b", "data.ba?", "*"};
  for (const std::string& name : names) temp.WriteFile("src/" + name, name);
  temp.WriteFile("src/old.bak", "masked");
  EXPECT_TRUE(RunBackup());
  for (const std::string& name : names) EXPECT_EQ(ReadFile(Mirror() + "/" + name), name);
  EXPECT_FALSE(Exists(Mirror() + "/old.bak"));
}

TEST_F(BadInputTest, ReadOnlyBackupCopyIsReplaced) {
  const std::string doc = temp.WriteFile("src/doc.txt", "new text");
  testing::SetModeOf(doc, 0640);
  std::string old = temp.WriteFile("tgt/" + MirrorRel() + "/doc.txt", "old");
  testing::SetModeOf(old, 0444);
  EXPECT_TRUE(RunBackup());
  EXPECT_EQ(ReadFile(old), "new text");
  // Windows keeps the owner's write bit only (as the read-only attribute).
  EXPECT_EQ(testing::StatOf(old).st_mode & 07777, testing::StatOf(doc).st_mode & 07777);
#ifndef _WIN32
  EXPECT_EQ(testing::StatOf(old).st_mode & 07777, 0640u);
#endif
}

TEST_F(BadInputTest, TreeDeeperThanThePathLimitIsBackedUp) {
  const std::string name = testing::MakeDeepTree(source, PATH_MAX + 600);
  ASSERT_FALSE(name.empty());
  EXPECT_TRUE(RunBackup());
  EXPECT_TRUE(Has("..1/1 files copied"));
  FileInventory mirror;
  BuildFileList(mirror, Mirror());
  ASSERT_EQ(mirror.Count(), 1u);
  EXPECT_EQ(mirror.Size(0), 4);
  for (const std::string& root : {source, Mirror()}) {
    UniqueFd parent(fs::OpenFolder(root));
    EXPECT_TRUE(RemoveTreeAt(parent.get(), name));
  }
}

TEST_F(BadInputTest, UnreadableSourceFileAndFolderAsAnOrdinaryUser) {
#ifdef _WIN32
  GTEST_SKIP() << "no switching users on Windows, and no permission bits but read-only";
#else
  if (geteuid() != 0) GTEST_SKIP() << "needs root to switch to the user nobody";
  temp.WriteFile("src/ok.txt", "ok");
  std::string secret = temp.WriteFile("src/secret.txt", "s");
  temp.WriteFile("src/locked/inner.txt", "i");
  temp.WriteFile("tgt/" + MirrorRel() + "/locked/inner.txt", "backed up earlier");
  chmod(secret.c_str(), 0);
  chmod((source + "/locked").c_str(), 0);
  chmod((source + "/ok.txt").c_str(), 0644);
  chmod(Mirror().c_str(), 0777);
  chmod((Mirror() + "/locked").c_str(), 0777);
  chmod((Mirror() + "/locked/inner.txt").c_str(), 0666);
  EXPECT_TRUE(AsNobody([&] {
    return RunBackup() &&
           PrintAndHas("..folder " + source + "/locked/ could not be read, its backup is kept.") &&
           PrintAndHas("..failed to copy " + secret +
                       " (1 Byte(s)): Failed to open source for reading") &&
           PrintAndHas("..error(s) while copying, 1/2 files copied") &&
           ReadFile(Mirror() + "/locked/inner.txt") == "backed up earlier" &&
           ReadFile(Mirror() + "/ok.txt") == "ok";
  }));
#endif
}

TEST_F(BadInputTest, ReadOnlyTargetFolderAsAnOrdinaryUser) {
#ifdef _WIN32
  GTEST_SKIP() << "no switching users on Windows, and no permission bits but read-only";
#else
  if (geteuid() != 0) GTEST_SKIP() << "needs root to switch to the user nobody";
  temp.WriteFile("src/a.txt", "a");
  temp.MakeDir("tgt/" + MirrorRel());
  chmod(Mirror().c_str(), 0555);
  EXPECT_TRUE(AsNobody([&] {
    return RunBackup() &&
           PrintAndHas("..failed to copy " + source + "/a.txt (1 Byte(s)): Exception: Cannot " +
                       "create file " + Mirror() + "/a.txt. Permission denied") &&
           PrintAndHas("..error(s) while copying, 0/1 files copied");
  }));
  chmod(Mirror().c_str(), 0777);
#endif
}

// The passes on hand-made inventories: records that cannot be read, failed folders.
TEST_F(BadInputTest, PassesOnUnreadableRecordsAndFailedFolders) {
  EngineContext context{settings, log, host, state};
  temp.WriteFile("src/a.txt", "a");
  temp.WriteFile("src/b/c.txt", "c");
  FileInventory sourceList, targetList;
  // Roots end with the native separator, as the listing gives them.
  sourceList.SetRoot(source + testing::kSeparator);
  for (const char* name : {"a.txt", "b/c.txt"})  // in this order
    ASSERT_TRUE(sourceList.Add(name, 0, 1, S_IFREG | 0644));
  temp.WriteFile("tgt/a.txt", "old");
  temp.WriteFile("tgt/b/gone.txt", "g");
  targetList.SetRoot(target + testing::kSeparator);
  ASSERT_TRUE(targetList.AddRecordText(target + testing::kSeparator + "a.txt|x|3|0|"));
  // A copy that cannot be judged is a failure and is never overwritten; with skip exceptions
  // the pass goes on with the next file.
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skip exceptions" : "stop at the first failure");
    settings.skipExceptions = skip;
    ClearLog();
    EXPECT_FALSE(CopyNewAndChanged(context, sourceList, targetList, source, target).ok);
    EXPECT_TRUE(PrintAndHas("..couldn't retrieve " + Native(target + "/a.txt") + " time"));
    EXPECT_EQ(ReadFile(target + "/a.txt"), "old");
    EXPECT_EQ(Exists(target + "/b/c.txt"), skip);
  }

  // The deletion pass keeps what lies below a source folder that could not be listed.
  targetList.Clear();
  BuildFileList(targetList, target);
  sourceList.AddFailedFolder("b/");
  ClearLog();
  const DeletionCounts deletion =
      DeleteRemovedFiles(context, sourceList, targetList, source, target);
  EXPECT_TRUE(deletion.ok);
  EXPECT_EQ(deletion.deleted, 0);
  EXPECT_THAT(Lines(), Contains("..folder " + Native(source + "/b/") +
                                " could not be read, its backup is kept."));
  EXPECT_EQ(ReadFile(target + "/b/gone.txt"), "g");
}

}  // namespace
}  // namespace vw
