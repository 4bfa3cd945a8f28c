// The path functions in their Windows forms: the long-path prefix, wide calls on long paths,
// file times as FILETIME, the known folders and the temporary folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "common/scoped_env.h"
#include "common/temp_dir.h"
#include "util/paths.h"
#include "util/physical_path.h"
#include "util/windows_path.h"

namespace vw {
namespace {

using vw::testing::ScopedEnv;
using vw::testing::TempDir;

// getenv returns null for an unset variable; this maps that to an empty string.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

TEST(UtilWindowsPaths, LongPathNameBeyond260Characters) {
  // at260 is 3 + 257 = 260 characters, the longest path left without a prefix; one more character
  // brings the long-path prefix.
  const std::string at260 = "C:\\" + std::string(257, 'a');
  const std::string at261 = at260 + "b";
  // A network path gets the UNC form of the prefix in place of its two leading backslashes.
  const std::string network = "\\\\server\\share\\" + std::string(250, 'n');
  const struct {
    std::string in, out;
  } cases[] = {
      {"C:\\Data\\x", "C:\\Data\\x"},
      {at260, at260},
      {at261, "\\\\?\\" + at261},
      {"\\\\?\\" + at261, "\\\\?\\" + at261},  // already prefixed
      {"\\\\?\\C:\\x", "\\\\?\\C:\\x"},
      {network, "\\\\?\\UNC\\server\\share\\" + std::string(250, 'n')},
      // A listing's relative part joins with "/", which a prefixed path does not take.
      {"C:\\Data\\sub/dir/x", "C:\\Data\\sub\\dir\\x"},
      {"C:\\" + std::string(257, 'a') + "/b/c", "\\\\?\\C:\\" + std::string(257, 'a') + "\\b\\c"},
  };
  for (const auto& c : cases) EXPECT_EQ(LongPathName(c.in), c.out) << c.in.size();
  // Characters count as UTF-16 units: 3 + 255 two-byte letters are 258 characters.
  std::string letters = "C:\\";
  // Each a-umlaut is two UTF-8 bytes but one UTF-16 unit, so the 513 bytes count as 258 characters
  // and stay unprefixed.
  for (int i = 0; i < 255; ++i) letters += "\xC3\xA4";  // a-umlaut
  EXPECT_EQ(LongPathName(letters), letters);
}

TEST(UtilWindowsPaths, WindowsLongPathForWideCalls) {
  // deep is 3 + 150 + 1 + 150 = 304 characters, so it needs the prefix.
  const std::string deep = "C:\\" + std::string(150, 'a') + "\\" + std::string(150, 'b');
  const struct {
    std::string in;
    std::wstring out;
  } cases[] = {
      {"C:/Data/x", L"C:\\Data\\x"},
      {deep, L"\\\\?\\" + WideFromUtf8(deep)},
      {deep + "\\..\\" + std::string(150, 'c'),
       L"\\\\?\\C:\\" + std::wstring(150, L'a') + L"\\" + std::wstring(150, L'c')},
      {deep + "\\..\\c", L"C:\\" + std::wstring(150, L'a') + L"\\c"},  // short when resolved
      {"\\\\server\\share\\" + std::string(250, 'n'),
       L"\\\\?\\UNC\\server\\share\\" + std::wstring(250, L'n')},
      {"\\\\?\\C:\\x\\..\\y", L"\\\\?\\C:\\x\\..\\y"},  // given as meant
  };
  // The cases show that WindowsLongPath turns '/' into '\', resolves '..' before judging the
  // length (so a resolved path that is short enough gets no prefix), and leaves a path that is
  // already prefixed as given.
  for (const auto& c : cases) EXPECT_EQ(WindowsLongPath(c.in), c.out) << c.in;
  // A UTF-8 text must survive the round trip through wide characters.
  EXPECT_EQ(Utf8FromWide(WideFromUtf8("\xC3\xA4\xE2\x82\xAC")), "\xC3\xA4\xE2\x82\xAC");
}

TEST(UtilWindowsFileQueries, KindsAndSizesAlsoBeyond260Characters) {
  TempDir dir;
  const std::string file = dir.WriteFile("f.txt", "hello");
  const std::string sub = dir.MakeDir("sub");
  EXPECT_TRUE(IsDirectory(sub));
  EXPECT_FALSE(IsDirectory(file));
  EXPECT_FALSE(IsDirectory(dir / "missing"));
  EXPECT_TRUE(FileExists(file));
  EXPECT_FALSE(FileExists(sub));
  EXPECT_EQ(FileSizeOf(file), 5);
  EXPECT_EQ(FileSizeOf(sub), 0);
  EXPECT_EQ(FileSizeOf(dir / "missing"), -1);

  // deep is longer than 260 characters, so the checks that follow show that each query works on
  // long paths.
  const std::string deep = dir / (std::string(200, 'd') + "\\" + std::string(200, 'e'));
  ASSERT_TRUE(ForceDirectoriesLong(deep));
  const std::string long_file = deep + "\\long.txt";
  {
    // The file is written through a wide call on the prefixed path, inside a block so the handle
    // is out of scope before the queries run.
    const UniqueHandle handle(CreateFileW(WindowsLongPath(long_file).c_str(), GENERIC_WRITE, 0,
                                          nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(handle.valid());
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(handle.get(), "12345678", 8, &written, nullptr));
  }
  EXPECT_TRUE(IsDirectory(deep));
  EXPECT_TRUE(FileExists(long_file));
  EXPECT_EQ(FileSizeOf(long_file), 8);
  EXPECT_TRUE(SetFileTimeStamp(long_file, EncodeDateTime({2020, 1, 2, 3, 4, 5, 0})));
  EXPECT_EQ(FileTimeStamp(long_file), EncodeDateTime({2020, 1, 2, 3, 4, 5, 0}));
}

TEST(UtilWindowsFileQueries, TimeStampsChangeOnlyTheLastWriteTime) {
  TempDir dir;
  const std::string file = dir.WriteFile("f.txt", "x");
  // A known last-access time is set first so that a later check can show SetFileTimeStamp left it
  // alone.
  const FILETIME access{0x12345600u, 0x01D00000u};
  {
    const UniqueHandle handle(CreateFileW(WindowsLongPath(file).c_str(), FILE_WRITE_ATTRIBUTES, 0,
                                          nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(handle.valid());
    // Null pointers leave the creation and last-write times as they were, so only the access time
    // is set.
    ASSERT_TRUE(SetFileTime(handle.get(), nullptr, &access, nullptr));
  }
  const DayNumber stamp = EncodeDateTime({2020, 5, 6, 7, 8, 9, 123});
  ASSERT_TRUE(SetFileTimeStamp(file, stamp));
  EXPECT_EQ(FileTimeStamp(file), stamp);
  WIN32_FILE_ATTRIBUTE_DATA data{};
  ASSERT_TRUE(GetFileAttributesExW(WindowsLongPath(file).c_str(), GetFileExInfoStandard, &data));
  EXPECT_EQ(data.ftLastAccessTime.dwHighDateTime, access.dwHighDateTime);
  EXPECT_EQ(data.ftLastAccessTime.dwLowDateTime, access.dwLowDateTime);

  // A read-only file takes its time too, as it does on Linux.
  ASSERT_TRUE(SetFileAttributesW(WindowsLongPath(file).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(SetFileTimeStamp(file, stamp + 1));
  EXPECT_EQ(FileTimeStamp(file), stamp + 1);
  // This clears the read-only attribute again before the folder is cleaned up.
  SetFileAttributesW(WindowsLongPath(file).c_str(), FILE_ATTRIBUTE_NORMAL);

  EXPECT_EQ(FileTimeStamp(dir / "missing"), 0);
  EXPECT_FALSE(SetFileTimeStamp(dir / "missing", stamp));
  // A stamp of 1e12 days is rejected as out of range.
  EXPECT_FALSE(SetFileTimeStamp(file, 1e12));
}

TEST(UtilWindowsForceDirectories, DrivesAreNeverMade) {
  EXPECT_TRUE(ForceDirectoriesLong("C:\\"));
  // Bit n of the mask stands for drive letter 'A' + n; the loop looks from Z down to D for the
  // first letter not in use.
  const DWORD drives = GetLogicalDrives();
  char missing = 0;
  for (char letter = 'Z'; letter >= 'D' && missing == 0; --letter)
    if (!(drives & (1u << (letter - 'A')))) missing = letter;
  if (missing == 0) GTEST_SKIP() << "every drive letter is in use";
  const std::string path = std::string(1, missing) + ":\\A\\B";
  // Nothing can be made on a drive that does not exist, so the call fails and no folder appears.
  EXPECT_FALSE(ForceDirectoriesLong(path));
  EXPECT_FALSE(IsDirectory(path));
}

TEST(UtilWindowsFolders, TempFileNameInTheUsersTemporaryFolder) {
  TempDir dir;
  {
    ScopedEnv tmp("TMP", dir.path());
    const std::string first = TempFileName(), second = TempFileName();
    // The names start with TMP followed by a backslash and '~'.
    EXPECT_EQ(first.rfind(dir.path() + "\\~", 0), 0u) << first;
    EXPECT_NE(first, second);
    EXPECT_EQ(FileSizeOf(first), 0);
  }
  ScopedEnv tmp("TMP", dir / "missing");
  EXPECT_EQ(TempFileName(), "");
}

TEST(UtilWindowsFolders, DataFolderIsTheRoamingApplicationDataFolder) {
  const std::string appData = Env("APPDATA");
  ASSERT_FALSE(appData.empty());
  // The data home is APPDATA itself; DataFolderPath adds the program name without extension, after
  // sub when one is given.
  EXPECT_EQ(DataHomeFolder(true), appData);
  EXPECT_EQ(DataFolderPath("C:\\Program Files\\Vaultwick\\Vaultwick.exe", "", true, false),
            appData + "\\Vaultwick\\");
  EXPECT_EQ(DataFolderPath("Vaultwick.exe", "sub", true, false), appData + "\\sub\\Vaultwick\\");
  EXPECT_EQ(HomeFolder(), Env("USERPROFILE"));
  // The folder part of ExecutablePath ends with a backslash.
  EXPECT_EQ(ExtractFilePath(ExecutablePath()).back(), '\\');
}

TEST(UtilWindowsPhysicalPaths, LetterCaseAndNamesStillToBeMade) {
  TempDir dir;
  dir.MakeDir("Data\\Photos");
  // PhysicalPath gives the letter case as stored on disk, and the later results are compared
  // against it.
  const std::string real = PhysicalPath(dir / "Data");
  EXPECT_EQ(PhysicalPath(dir / "DATA\\photos"), real + "\\Photos");
  // Levels not yet on disk are kept as given, after '.' and '..' are resolved and '/' becomes '\'.
  EXPECT_EQ(PhysicalPath(dir / "data\\New\\..\\Later"), real + "\\Later");
  EXPECT_EQ(PhysicalPath(dir / "Data/./Photos/"), real + "\\Photos");
  EXPECT_TRUE(PathWithin(real + "\\Photos", real));
  EXPECT_TRUE(PathWithin(real + "\\PHOTOS\\x", real + "\\photos"));  // NTFS ignores case
  // Containment is judged by whole components: realPhotos is not within real, and a parent is not
  // within its own child.
  EXPECT_FALSE(PathWithin(real + "Photos", real));
  EXPECT_FALSE(PathWithin(real, real + "\\Photos"));
}

}  // namespace
}  // namespace vw
