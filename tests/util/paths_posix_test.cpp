// The path functions whose POSIX forms differ: links, modes, the Trash, the XDG folders.
#include "util/paths.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "common/scoped_env.h"
#include "common/temp_dir.h"
#include "util/text.h"
#include "util/trash.h"

namespace vw {
namespace {

using vw::testing::ReadFile;
using vw::testing::ScopedEnv;
using vw::testing::TempDir;

// lstat does not follow links, so a link counts as existing whether or not its target does; this
// lets the tests show that a link itself was removed.
bool Exists(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// On POSIX both functions are expected to return the path unchanged, including paths longer than
// 259 characters.
TEST(UtilPathTexts, LongAndUniversalNamesAreIdentities) {
  for (const std::string& path :
       {std::string("/data/x"), "/" + std::string(259, 'a'), "/" + std::string(300, 'b')}) {
    EXPECT_EQ(LongPathName(path), path);
    EXPECT_EQ(UniversalName(path), path);
  }
}

TEST(UtilFileQueries, KindsSizesAndLinks) {
  TempDir dir;
  const std::string file = dir.WriteFile("f.txt", "hello");
  const std::string sub = dir.MakeDir("sub");
  // Three links: one to a folder, one to a file, and one to a name that never existed.
  ASSERT_EQ(symlink(sub.c_str(), (dir / "to-sub").c_str()), 0);
  ASSERT_EQ(symlink(file.c_str(), (dir / "to-file").c_str()), 0);
  ASSERT_EQ(symlink((dir / "gone").c_str(), (dir / "dangling").c_str()), 0);

  EXPECT_TRUE(IsDirectory(sub));
  EXPECT_TRUE(IsDirectory(dir / "to-sub"));  // follows the link
  EXPECT_FALSE(IsDirectory(file));
  // A dangling link counts as no folder.
  EXPECT_FALSE(IsDirectory(dir / "dangling"));
  EXPECT_FALSE(IsDirectory(dir / "missing"));
  EXPECT_FALSE(IsDirectory(""));

  EXPECT_TRUE(FileExists(file));
  EXPECT_TRUE(FileExists(dir / "to-file"));
  // FileExists is false for a folder, so it answers only for non-folders.
  EXPECT_FALSE(FileExists(sub));
  EXPECT_FALSE(FileExists(dir / "missing"));

  EXPECT_EQ(FileSizeOf(file), 5);
  EXPECT_EQ(FileSizeOf(dir / "to-file"), 5);
  // A folder reports size 0 and a missing path reports -1, so -1 is the only not-found value.
  EXPECT_EQ(FileSizeOf(sub), 0);
  EXPECT_EQ(FileSizeOf(dir / "missing"), -1);
}

TEST(UtilFileQueries, TimeStampsChangeOnlyTheModificationTime) {
  TempDir dir;
  const std::string file = dir.WriteFile("f.txt", "x");
  // A known access time is set first so that a later check can show SetFileTimeStamp left it
  // alone.
  const struct timespec atime[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), atime, 0), 0);

  const DayNumber stamp = EncodeDateTime({2020, 5, 6, 7, 8, 9, 123});
  ASSERT_TRUE(SetFileTimeStamp(file, stamp));
  EXPECT_EQ(FileTimeStamp(file), stamp);
  struct stat st {};
  ASSERT_EQ(stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_atim.tv_sec, 1000000000);
  // 123000000 ns is the 123 ms in the stamp, so the modification time keeps millisecond precision.
  EXPECT_EQ(st.st_mtim.tv_nsec, 123000000);

  // A missing file gives a stamp of 0 and cannot be stamped, and a stamp of 1e12 days is rejected
  // as out of range.
  EXPECT_EQ(FileTimeStamp(dir / "missing"), 0);
  EXPECT_FALSE(SetFileTimeStamp(dir / "missing", stamp));
  EXPECT_FALSE(SetFileTimeStamp(file, 1e12));
}

TEST(UtilForceDirectories, TheRootAndAMissingParent) {
  // The root already exists, so there is nothing to make; a new folder under /proc cannot be
  // created, so that call fails.
  EXPECT_TRUE(ForceDirectoriesLong("/"));
  EXPECT_FALSE(ForceDirectoriesLong("/proc/no-such-folder/x"));
}

TEST(UtilForceDirectories, StopsAtALevelThatCannotBeMade) {
  // Root is not held back by the 0555 mode, so the creation would succeed and the test would prove
  // nothing.
  if (geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  TempDir dir;
  const std::string locked = dir.MakeDir("locked");
  ASSERT_EQ(chmod(locked.c_str(), 0555), 0);
  EXPECT_FALSE(ForceDirectoriesLong(locked + "/a/b"));
  // The failure comes at the first level, and no partial level is left under the locked folder.
  EXPECT_FALSE(Exists(locked + "/a"));
}

TEST(UtilDelete, ForGoodNeverFollowsLinks) {
  TempDir dir;
  const std::string outside = dir.WriteFile("outside/keep.txt", "keep");
  const std::string tree = dir.MakeDir("tree");
  dir.WriteFile("tree/a.txt", "a");
  dir.WriteFile("tree/sub/deeper/b.txt", "b");
  // The link inside the tree points at a folder outside it; deleting the tree must remove the link
  // and leave the outside file alone.
  ASSERT_EQ(symlink((dir / "outside").c_str(), (tree + "/sub/link-to-outside").c_str()), 0);
  ASSERT_EQ(chmod((tree + "/sub/deeper/b.txt").c_str(), 0444), 0);  // read-only still goes

  // With the last flag false the removal is permanent; the Trash tests pass true.
  EXPECT_TRUE(ShellDeleteDirectory(tree, false, false, false));
  EXPECT_FALSE(Exists(tree));
  EXPECT_EQ(ReadFile(outside), "keep");

  // A link given by name (also with a trailing separator) is removed as a link.
  ASSERT_EQ(symlink((dir / "outside").c_str(), (dir / "link").c_str()), 0);
  EXPECT_TRUE(ShellDeleteDirectory(dir / "link/", false, false, false));
  EXPECT_FALSE(Exists(dir / "link"));
  EXPECT_EQ(ReadFile(outside), "keep");

  const std::string file = dir.WriteFile("f.txt", "x");
  EXPECT_TRUE(ShellDeleteFile(file, false, false, false));
  EXPECT_FALSE(Exists(file));
  EXPECT_FALSE(ShellDeleteFile(file, false, false, false));  // must exist first
  EXPECT_FALSE(ShellDeleteDirectory(dir / "missing", false, false, false));
  EXPECT_FALSE(ShellDeleteFile("", false, false, false));
}

// Members are initialised in declaration order, so dir_ exists before dataHome_ and trash_ use its
// path; each test gets its own XDG_DATA_HOME, with the Trash at data/Trash.
class UtilTrashTest : public ::testing::Test {
 protected:
  TempDir dir_;
  ScopedEnv dataHome_{"XDG_DATA_HOME", dir_ / "data"};
  std::string trash_ = dir_ / "data/Trash";
};

TEST_F(UtilTrashTest, MovesIntoFilesWithAnInfoRecord) {
  // The name holds a space, a non-ASCII letter and a percent sign, to exercise the escaping in the
  // info record.
  const std::string file = dir_.WriteFile("docs/my notes \u00E4%.txt", "content");
  ASSERT_TRUE(ShellDeleteFile(file, false, false, true));
  EXPECT_FALSE(Exists(file));
  EXPECT_EQ(ReadFile(trash_ + "/files/my notes \u00E4%.txt"), "content");

  const std::string info = ReadFile(trash_ + "/info/my notes \u00E4%.txt.trashinfo");
  // TrashInfoPath gives the percent-encoded path that the info record holds, so it contains no raw
  // spaces.
  const std::string path = TrashInfoPath(file);
  EXPECT_EQ(path.find(' '), std::string::npos);
  EXPECT_NE(path.find("my%20notes%20%C3%A4%25.txt"), std::string::npos);
  // The record must be exactly the header, the Path line and a DeletionDate line in
  // YYYY-MM-DDTHH:MM:SS form; regex_replace backslash-escapes any '.', '*', '(' or ')' in path
  // before the path goes into the pattern.
  EXPECT_TRUE(std::regex_match(
      info, std::regex(
                "\\[Trash Info\\]\nPath=" + std::regex_replace(path, std::regex("[.*()]"), "\\$&") +
                "\nDeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n")))
      << info;
}

TEST_F(UtilTrashTest, SameNamesGetUniqueNames) {
  const std::string a = dir_.WriteFile("one/same.txt", "1");
  const std::string b = dir_.WriteFile("two/same.txt", "2");
  const std::string folder = dir_.WriteFile("three/same.txt/inner.txt", "3");
  ASSERT_TRUE(ShellDeleteFile(a, false, false, true));
  ASSERT_TRUE(ShellDeleteFile(b, false, false, true));
  // The third clash is a folder, and it takes the next suffix in the same sequence.
  ASSERT_TRUE(ShellDeleteDirectory(dir_ / "three/same.txt", false, false, true));
  EXPECT_EQ(ReadFile(trash_ + "/files/same.txt"), "1");
  // The first name stays plain, and later clashes get .2, .3 and so on; the info file is named
  // after the suffixed name.
  EXPECT_EQ(ReadFile(trash_ + "/files/same.txt.2"), "2");
  EXPECT_EQ(ReadFile(trash_ + "/files/same.txt.3/inner.txt"), "3");
  // The info record still holds the original path, which ends in two/same.txt.
  EXPECT_NE(ReadFile(trash_ + "/info/same.txt.2.trashinfo").find("two/same.txt\n"),
            std::string::npos);
  EXPECT_FALSE(ShellDeleteFile(a, false, false, true));  // gone already
}

TEST_F(UtilTrashTest, RelativePathsAreRecordedAbsolute) {
  dir_.WriteFile("rel.txt", "r");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The relative name must resolve inside dir_; the old working folder is restored before any
  // assertion, so a failure cannot leave the process in dir_.
  ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  const bool moved = ShellDeleteFile("rel.txt", false, false, true);
  ASSERT_EQ(chdir(cwd), 0);
  ASSERT_TRUE(moved);
  // The recorded Path is the absolute path in its encoded form.
  EXPECT_NE(ReadFile(trash_ + "/info/rel.txt.trashinfo")
                .find("Path=" + TrashInfoPath(dir_ / "rel.txt") + "\n"),
            std::string::npos);
}

TEST_F(UtilTrashTest, FromAnotherFileSystem) {
  struct stat here {
  }, shm{};
  // The test needs /dev/shm to be writable and to lie on a different device from the temporary
  // folder; otherwise there is nothing to move across.
  if (stat(dir_.path().c_str(), &here) != 0 || stat("/dev/shm", &shm) != 0 ||
      here.st_dev == shm.st_dev || access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no second writable file system";
  std::string pattern = "/dev/shm/vwtest-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, so pattern then holds the path of the created folder.
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  // This removes the folder on every way out, including a failed ASSERT that returns early; the
  // error_code overload keeps the destructor from throwing.
  struct Cleanup {
    std::string path;
    ~Cleanup() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  } cleanup{pattern};
  const std::string file = pattern + "/moved.txt";
  std::ofstream(file) << "across";
  ASSERT_EQ(mkdir((pattern + "/folder").c_str(), 0700), 0);

  // rename cannot move a file across devices, yet the file still lands in the Trash with its
  // content.
  EXPECT_TRUE(ShellDeleteFile(file, false, false, true));
  EXPECT_FALSE(Exists(file));
  EXPECT_EQ(ReadFile(trash_ + "/files/moved.txt"), "across");
  // A folder is not copied across: it stays, and no info record is left behind.
  EXPECT_FALSE(ShellDeleteDirectory(pattern + "/folder", false, false, true));
  EXPECT_TRUE(Exists(pattern + "/folder"));
  EXPECT_FALSE(Exists(trash_ + "/info/folder.trashinfo"));
}

TEST(UtilFolders, TempFileName) {
  TempDir dir;
  {
    ScopedEnv tmp("TMPDIR", dir.path());
    // The names start with TMPDIR followed by "/~" and differ between calls, and each file is
    // created empty with mode 0600.
    const std::string first = TempFileName(), second = TempFileName();
    EXPECT_EQ(first.rfind(dir.path() + "/~", 0), 0u) << first;
    EXPECT_NE(first, second);
    EXPECT_EQ(FileSizeOf(first), 0);
    struct stat st {};
    ASSERT_EQ(stat(first.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  ScopedEnv tmp("TMPDIR", dir / "missing");
  // A TMPDIR that does not exist gives an empty name.
  EXPECT_EQ(TempFileName(), "");
}

TEST(UtilFolders, DataFolderPath) {
  TempDir dir;
  {
    ScopedEnv xdg("XDG_DATA_HOME", dir / "xdg");
    // With the last flag false the path is only computed; with true it is also created.
    EXPECT_EQ(DataFolderPath("vaultwick", "", true, false), dir / "xdg/vaultwick/");
    EXPECT_FALSE(Exists(dir / "xdg"));
    EXPECT_EQ(DataFolderPath("vaultwick", "", true, true), dir / "xdg/vaultwick/");
    EXPECT_TRUE(IsDirectory(dir / "xdg/vaultwick"));
    // A full program path is cut down to its name without extension, and the sub argument goes
    // between the data home and that name.
    EXPECT_EQ(DataFolderPath("/usr/bin/Vaultwick.exe", "sub", true, false),
              dir / "xdg/sub/Vaultwick/");
    // An empty name gives the data home itself with a trailing separator.
    EXPECT_EQ(DataFolderPath("", "", true, false), dir / "xdg/");
  }
  ScopedEnv home("HOME", dir.path());
  // The empty optional stands for an unset variable.
  for (const auto& value : {std::optional<std::string>(), std::optional<std::string>("relative")}) {
    ScopedEnv xdg("XDG_DATA_HOME", value);  // unset or relative: the default under HOME
    EXPECT_EQ(DataFolderPath("vaultwick", "", true, false), dir / ".local/share/vaultwick/");
  }
}

}  // namespace
}  // namespace vw
