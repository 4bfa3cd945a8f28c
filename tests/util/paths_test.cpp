// The path functions whose results are the same on every platform, up to the separator.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "common/temp_dir.h"
#include "util/paths.h"

namespace vw {
namespace {

using vw::testing::TempDir;

// A path written with "/" in the native form.
std::string Native(std::string path) {
  // Turning '/' into kPathDelim lets one table of cases run on every platform.
  for (char& c : path)
    if (c == '/') c = kPathDelim;
  return path;
}

TEST(UtilPathTexts, Separators) {
  const struct {
    const char* in;
    const char* added;
    const char* removed;
  } cases[] = {
      {"", "", ""},
      {"/", "/", ""},
      {"/data", "/data/", "/data"},
      {"/data/", "/data/", "/data"},
      {"a\u00E4", "a\u00E4/", "a\u00E4"},
  };
  // AddBackslash leaves an empty path empty, and RemoveBackslash turns the root "/" into an empty
  // string; a path ending in a non-ASCII letter gets a separator like any other.
  for (const auto& c : cases) {
    EXPECT_EQ(AddBackslash(Native(c.in)), Native(c.added)) << c.in;
    EXPECT_EQ(RemoveBackslash(Native(c.in)), Native(c.removed)) << c.in;
  }
}

TEST(UtilPathTexts, RemovePathPrefixFoldsNordicCase) {
  const struct {
    const char* text;
    const char* prefix;
    const char* result;
  } cases[] = {
      {"/DATA/x.txt", "/data/", "x.txt"},
      {"/DATA/x.txt", "/other/", "/DATA/x.txt"},
      {"/\u00C4R/x", "/\u00E4r/", "x"},
      {"/\u00C9/x", "/\u00E9/", "/\u00C9/x"},  // only the Nordic letters fold
      {"/a", "/a/b", "/a"},
      {"/a/b", "", "/a/b"},
      {"/a/b", "/a/b", ""},
  };
  // The match ignores ASCII case and the case of the Nordic letters, but not of other accented
  // letters. A prefix longer than the text, or an empty prefix, leaves the text as it is, and a
  // prefix equal to the text leaves nothing.
  for (const auto& c : cases) EXPECT_EQ(RemovePathPrefix(c.text, c.prefix), c.result) << c.text;
}

TEST(UtilPathTexts, ReplaceExtensionAndParts) {
  const struct {
    const char* name;
    const char* ext;
    const char* result;
  } cases[] = {
      {"Vaultwick.exe", "", "Vaultwick"},
      {"Vaultwick.exe", "ini", "Vaultwick.ini"},
      {"Vaultwick.exe", ".log", "Vaultwick.log"},
      {"Vaultwick", "ini", "Vaultwick.ini"},
      {"a.tar.gz", "", "a.tar"},
      {"/a.b/c", "x", "/a.b/c.x"},  // a dot in a folder name is no extension
      {".bashrc", "x", ".x"},
  };
  // Only the last extension is replaced; an empty ext removes it, a dot at the start of ext is not
  // doubled, and a name that is all extension, such as .bashrc, keeps only the new one.
  for (const auto& c : cases) EXPECT_EQ(ReplaceExtension(c.name, c.ext), c.result) << c.name;

  EXPECT_EQ(ExtractFileName("/a/b.txt"), "b.txt");
  EXPECT_EQ(ExtractFileName("b.txt"), "b.txt");
  EXPECT_EQ(ExtractFilePath("/a/b.txt"), "/a/");
  // A bare name has no folder part, so the result is empty; otherwise the trailing separator is
  // kept.
  EXPECT_EQ(ExtractFilePath("b.txt"), "");
}

TEST(UtilForceDirectories, CreatesEveryMissingLevel) {
  TempDir dir;
  // A folder that already exists counts as success, with or without a trailing separator.
  EXPECT_TRUE(ForceDirectoriesLong(dir.path()));
  EXPECT_TRUE(ForceDirectoriesLong(AddBackslash(dir.path())));

  EXPECT_TRUE(ForceDirectoriesLong(dir / "A/B/C"));
  EXPECT_TRUE(IsDirectory(dir / "A/B/C"));
  EXPECT_TRUE(ForceDirectoriesLong(dir / "A/B/C"));  // all there: nothing to do
  // Runs of separators count as one, and a trailing separator is allowed.
  EXPECT_TRUE(ForceDirectoriesLong(dir / "x//y///z/"));
  EXPECT_TRUE(IsDirectory(dir / "x/y/z"));
  const std::string deep = dir / (std::string(200, 'd') + "/" + std::string(200, 'e') + "/f");
  EXPECT_TRUE(ForceDirectoriesLong(deep));  // beyond 260 characters

  // An empty path fails, and so do a path that runs through a file and a path that is a file.
  EXPECT_FALSE(ForceDirectoriesLong(""));
  const std::string file = dir.WriteFile("file", "x");
  EXPECT_FALSE(ForceDirectoriesLong(file + "/below"));
  EXPECT_FALSE(ForceDirectoriesLong(file));  // exists, but is no folder
}

// Two threads race to make the same trees, so a level the other thread made in between must count
// as made and not as a failure.
TEST(UtilForceDirectories, LevelsMadeConcurrentlyCountAsMade) {
  TempDir dir;
  std::atomic<int> failures{0};
  auto worker = [&] {
    for (int n = 0; n < 40; ++n)
      if (!ForceDirectoriesLong(dir / ("r" + std::to_string(n) + "/a/b/c/d"))) ++failures;
  };
  std::thread first(worker), second(worker);
  first.join();
  second.join();
  EXPECT_EQ(failures.load(), 0);
}

TEST(UtilVolumes, DiskFreeSpace) {
  TempDir dir;
  std::int64_t available = -1, total = -1;
  ASSERT_TRUE(DiskFreeSpace(dir.path(), available, total));
  EXPECT_GT(total, 0);
  EXPECT_GE(available, 0);
  EXPECT_LE(available, total);
  // DiskFreeSpace fills both outputs on success; on failure it must leave them as they were, which
  // the values 7 and 8 check.
  std::int64_t a = 7, t = 8;
  EXPECT_FALSE(DiskFreeSpace(dir / "missing", a, t));
  EXPECT_EQ(a, 7);
  EXPECT_EQ(t, 8);
}

TEST(UtilFolders, ExecutablePath) {
  const std::string path = ExecutablePath();
  // The test binary's name starts with util_paths.
  EXPECT_EQ(ExtractFileName(path).rfind("util_paths", 0), 0u) << path;
  EXPECT_TRUE(FileExists(path));
}

}  // namespace
}  // namespace vw
