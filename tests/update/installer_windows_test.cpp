// VaultwickInstall.exe under Windows (wine64 in CI): the silent install for the current user
// into a folder of the test's choosing, and the silent uninstall, which removes what it
// installed and leaves the user's data folder.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "common/child_process.h"
#include "common/temp_dir.h"
#include "util/paths.h"
#include "util/windows_path.h"
#include "vaultwick/version.h"

namespace vw::testing {
namespace {

constexpr const wchar_t* kUninstallKey =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Vaultwick";

bool Exists(const std::string& path) {
  return ::GetFileAttributesW(WideFromUtf8(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}


// The folder the uninstall key names; "" when there is no key.
std::string RegisteredFolder() {
  wchar_t value[1024] = {};
  DWORD size = sizeof value;
  if (::RegGetValueW(HKEY_CURRENT_USER, kUninstallKey, L"InstallLocation", RRF_RT_REG_SZ,
                     nullptr, value, &size) != ERROR_SUCCESS)
    return {};
  return Utf8FromWide(value);
}

// The Start menu of the current user.
std::string StartMenuPrograms() {
  return AddBackslash(DataHomeFolder(true)) + "Microsoft\\Windows\\Start Menu\\Programs\\";
}

// The installer and the self-update share the current user's registration and Start menu:
// one test at a time changes them.
class InstallerLock {
 public:
  InstallerLock() : mutex_(::CreateMutexW(nullptr, FALSE, L"Local\\VaultwickInstallerTests")) {
    if (mutex_) ::WaitForSingleObject(mutex_, INFINITE);
  }
  ~InstallerLock() {
    if (mutex_) {
      ::ReleaseMutex(mutex_);
      ::CloseHandle(mutex_);
    }
  }
  InstallerLock(const InstallerLock&) = delete;
  InstallerLock& operator=(const InstallerLock&) = delete;

 private:
  HANDLE mutex_;
};

ProgramOutcome RunAndWait(const TempDir& temp, std::vector<std::string> argv) {
  ProgramRun run;
  run.argv = std::move(argv);
  run.outFile = temp / "out.txt";
  run.errFile = temp / "err.txt";
  run.timeout = std::chrono::seconds(120);
  return RunProgram(run);
}

// NSIS reads "/D=" only unquoted and last, blanks and all: the command line as it stands.
int RunInstaller(const std::string& installer, const std::string& folder) {
  std::wstring line = L"\"" + WideFromUtf8(installer) + L"\" /S /D=" + WideFromUtf8(folder);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
    return -1;
  const UniqueHandle thread(process.hThread);
  const UniqueHandle child(process.hProcess);
  DWORD status = 1;
  if (::WaitForSingleObject(child.get(), 120000) != WAIT_OBJECT_0 ||
      !::GetExitCodeProcess(child.get(), &status))
    return -1;
  return static_cast<int>(status);
}

// The marker planted in the user's data folder, and the folder when the test made it.
class DataFolderMarker {
 public:
  DataFolderMarker()
      : folder_(AddBackslash(DataHomeFolder(true)) + "Vaultwick"),
        made_(!Exists(folder_)),
        path_(folder_ + "\\installer-test-" + std::to_string(::GetCurrentProcessId())) {
    (void)ForceDirectoriesLong(folder_);
    const UniqueHandle file(::CreateFileW(WideFromUtf8(path_).c_str(), GENERIC_WRITE, 0, nullptr,
                                          CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    planted_ = file.valid();
  }
  ~DataFolderMarker() {
    ::DeleteFileW(WideFromUtf8(path_).c_str());
    if (made_) ::RemoveDirectoryW(WideFromUtf8(folder_).c_str());
  }
  DataFolderMarker(const DataFolderMarker&) = delete;
  DataFolderMarker& operator=(const DataFolderMarker&) = delete;

  bool Planted() const { return planted_; }
  bool StillThere() const { return Exists(path_); }

 private:
  std::string folder_;
  bool made_;
  std::string path_;
  bool planted_ = false;
};

// The uninstaller copies itself to the temporary folder and runs from there, so the copy
// started returns at once: wait until `path` is gone.
bool Disappears(const std::string& path) {
  for (int tries = 0; tries < 240 && Exists(path); ++tries)
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  return !Exists(path);
}

TEST(InstallerOnWindows, SilentInstallAndUninstallForTheUserKeepTheDataFolder) {
  InstallerLock lock;
  TempDir temp;
  // A blank in the folder's name, as in "Program Files".
  const std::string folder = temp / "My Programs\\Vaultwick";
  const DataFolderMarker marker;
  ASSERT_TRUE(marker.Planted());

  ASSERT_EQ(RunInstaller(VW_INSTALLER, folder), 0);
  EXPECT_TRUE(Exists(folder + "\\vaultwick-cli.exe"));
  EXPECT_TRUE(Exists(folder + "\\Uninstall.exe"));
  EXPECT_EQ(RegisteredFolder(), folder);
  const std::string shortcut = StartMenuPrograms() + "Vaultwick command line.lnk";
  EXPECT_TRUE(Exists(shortcut));
  const ProgramOutcome version = RunAndWait(temp, {folder + "\\vaultwick-cli.exe", "--version"});
  EXPECT_EQ(version.status, 0);
  const std::string expected = "vaultwick-cli " + std::to_string(build::kVersionMajor) + "." +
                               std::to_string(build::kVersionMinor) + "." +
                               std::to_string(build::kVersionRelease) + " (build " +
                               std::to_string(build::kVersionBuild) + ")";
  EXPECT_EQ(version.out.substr(0, version.out.find_first_of("\r\n")), expected);

  ProgramOutcome removed = RunAndWait(temp, {folder + "\\Uninstall.exe", "/S"});
  ASSERT_TRUE(removed.started);
  EXPECT_EQ(removed.status, 0);
  EXPECT_TRUE(Disappears(folder + "\\Uninstall.exe"));
  EXPECT_TRUE(Disappears(folder));
  EXPECT_FALSE(Exists(folder + "\\vaultwick-cli.exe"));
  EXPECT_FALSE(Exists(shortcut));
  EXPECT_EQ(RegisteredFolder(), "");
  EXPECT_TRUE(marker.StillThere()) << "the uninstaller touched the data folder";
}

}  // namespace
}  // namespace vw::testing
