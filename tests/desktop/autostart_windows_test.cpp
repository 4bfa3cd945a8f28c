/*
 * Tests the Windows autostart value under the current user's Run key. The value holds the
 * program's full path in double quotes as REG_SZ, and a relative path is stored in full. A missing
 * file, a folder or an empty path writes nothing, and removing the value succeeds only once. Each
 * run uses its own value name and a temporary folder with blanks in its path, and TearDown removes
 * both.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "desktop/autostart.h"
#include "desktop/win_text.h"

namespace vw {
namespace {

namespace fs = std::filesystem;

// The value's type and text as the registry holds it, read past our own code.
std::optional<std::wstring> RunValue(const std::string& name, DWORD* type = nullptr) {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
    return std::nullopt;
  wchar_t data[2048] = {};
  // One wchar_t is held back from the size passed in, so the zeroed buffer still ends in a
  // terminator when the stored text has none. A value longer than the buffer makes the read fail.
  DWORD bytes = sizeof data - sizeof(wchar_t);
  const LONG read = RegQueryValueExW(key, win::Wide(name).c_str(), nullptr, type,
                                     reinterpret_cast<BYTE*>(data), &bytes);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS) return std::nullopt;
  return std::wstring(data);
}

class AutostartWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps parallel runs apart, and the blanks in the folder names make the
    // quoting matter.
    folder = fs::temp_directory_path() / ("vw autostart " + std::to_string(GetCurrentProcessId()));
    fs::create_directories(folder / "my programs");
    program = folder / "my programs" / "vault wick.exe";
    std::ofstream(program) << "MZ";
  }
  void TearDown() override {
    (void)RemoveAutostartEntry(name);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  static std::string Utf8(const fs::path& path) { return win::Utf8(path.wstring()); }

  // A value of this test run's own: a real "Vaultwick" entry on the machine is left be.
  const std::string name = "Vaultwick test " + std::to_string(GetCurrentProcessId());
  fs::path folder;
  fs::path program;
};

TEST_F(AutostartWindowsTest, SwitchingOnWritesTheQuotedPathAndOffRemovesIt) {
  EXPECT_FALSE(AutostartEntryExists(name));
  ASSERT_TRUE(WriteAutostartEntry(name, Utf8(program)));
  EXPECT_TRUE(AutostartEntryExists(name));
  DWORD type = 0;
  // The full path, blanks and all, in double quotes, and no argument.
  EXPECT_EQ(RunValue(name, &type), L"\"" + program.wstring() + L"\"");
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));

  ASSERT_TRUE(WriteAutostartEntry(name, Utf8(program)));  // replacing it is fine
  EXPECT_TRUE(RemoveAutostartEntry(name));
  EXPECT_FALSE(AutostartEntryExists(name));
  EXPECT_EQ(RunValue(name), std::nullopt);
  EXPECT_FALSE(RemoveAutostartEntry(name));  // nothing left to delete
}

TEST_F(AutostartWindowsTest, ARelativePathIsWrittenInFull) {
  const fs::path before = fs::current_path();
  // The relative path is resolved against the current folder. The old folder is restored right
  // after the call, before any assertion can end the test early.
  fs::current_path(folder);
  const bool written = WriteAutostartEntry(name, "my programs\\vault wick.exe");
  fs::current_path(before);
  ASSERT_TRUE(written);
  EXPECT_EQ(RunValue(name), L"\"" + program.wstring() + L"\"");
}

TEST_F(AutostartWindowsTest, NoFileAtThePathWritesNothing) {
  EXPECT_FALSE(WriteAutostartEntry(name, Utf8(folder / "moved" / "away.exe")));
  EXPECT_FALSE(WriteAutostartEntry(name, Utf8(folder / "my programs")));  // a folder
  EXPECT_FALSE(WriteAutostartEntry(name, ""));
  EXPECT_FALSE(AutostartEntryExists(name));
}

// Quoting only adds the two double quotes; the blanks inside the path are left as they are.
TEST(AutostartWindows, RunValueDataQuotesThePath) {
  EXPECT_EQ(RunValueData("C:\\Program Files\\Vaultwick\\Vaultwick.exe"),
            "\"C:\\Program Files\\Vaultwick\\Vaultwick.exe\"");
}

}  // namespace
}  // namespace vw
