// VaultwickInstall.exe under Windows (wine64 in CI): the silent install for the current user
// into a folder of the test's choosing, and the silent uninstall, which removes what it
// installed and leaves the user's data folder. Then the self-update against the reference
// server: a newer installer signed with minisign is downloaded, verified and started with /S,
// and installs over the installed programs; a tampered, unsigned or older signed installer is
// deleted and never started.
#include <winsock2.h>

#include <windows.h>

#include <aclapi.h>
#include <gtest/gtest.h>
#include <sddl.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/child_process.h"
#include "common/host_shell.h"
#include "common/temp_dir.h"
#include "update/fake_update_host.h"
#include "update/installer_folder.h"
#include "update/installer_start.h"
#include "update/update_workflow.h"
#include "update_server.h"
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

// The folder the uninstall key names (the user's, or the machine's); "" when there is no key.
std::string RegisteredFolder(HKEY root = HKEY_CURRENT_USER) {
  wchar_t value[1024] = {};
  DWORD size = sizeof value;
  if (::RegGetValueW(root, kUninstallKey, L"InstallLocation", RRF_RT_REG_SZ, nullptr, value,
                     &size) != ERROR_SUCCESS)
    return {};
  return Utf8FromWide(value);
}

std::string ProgramFiles() {
  wchar_t* path = nullptr;
  std::string folder;
  if (SUCCEEDED(::SHGetKnownFolderPath(FOLDERID_ProgramFiles, 0, nullptr, &path)) && path)
    folder = Utf8FromWide(path);
  ::CoTaskMemFree(path);
  return folder;
}

// The Start menu of the current user, or of every user.
std::string StartMenuPrograms(bool everyUser = false) {
  return AddBackslash(DataHomeFolder(!everyUser)) + "Microsoft\\Windows\\Start Menu\\Programs\\";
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
int RunInstallerWith(const std::string& installer, const std::string& options) {
  std::wstring line = L"\"" + WideFromUtf8(installer) + L"\" " + WideFromUtf8(options);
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

int RunInstaller(const std::string& installer, const std::string& folder) {
  return RunInstallerWith(installer, "/S /D=" + folder);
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
  const std::string shortcut = StartMenuPrograms() + VW_START_MENU_ENTRY;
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

// Run as administrator (under wine every user is one): for every user, into Program Files,
// registered for the machine, in every user's Start menu; removed the same way.
TEST(InstallerOnWindows, SilentInstallForEveryUserAsAdministrator) {
  InstallerLock lock;
  TempDir temp;
  ASSERT_EQ(RunInstallerWith(VW_INSTALLER, "/S /AllUsers"), 0);
  const std::string folder = RegisteredFolder(HKEY_LOCAL_MACHINE);
  EXPECT_EQ(folder, ProgramFiles() + "\\Vaultwick");
  EXPECT_EQ(RegisteredFolder(), "");
  EXPECT_TRUE(Exists(folder + "\\vaultwick-cli.exe"));
  const std::string shortcut = StartMenuPrograms(true) + VW_START_MENU_ENTRY;
  EXPECT_TRUE(Exists(shortcut));

  ASSERT_EQ(RunAndWait(temp, {folder + "\\Uninstall.exe", "/S"}).status, 0);
  EXPECT_TRUE(Disappears(folder + "\\Uninstall.exe"));
  EXPECT_FALSE(Exists(folder));
  EXPECT_FALSE(Exists(shortcut));
  EXPECT_EQ(RegisteredFolder(HKEY_LOCAL_MACHINE), "");
}

// A loopback port that takes connections and never answers, until it is closed.
class SilentPort {
 public:
  SilentPort() {
    WSADATA data;
    ::WSAStartup(MAKEWORD(2, 2), &data);
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int size = sizeof address;
    if (socket_ == INVALID_SOCKET ||
        ::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(socket_, 4) != 0 ||
        ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      return;
    port_ = ntohs(address.sin_port);
  }
  ~SilentPort() { Close(); }
  SilentPort(const SilentPort&) = delete;
  SilentPort& operator=(const SilentPort&) = delete;

  int Port() const { return port_; }
  // Ends the waiting connection, if one came, and stops listening.
  void Close() {
    if (socket_ == INVALID_SOCKET) return;
    fd_set ready;
    FD_ZERO(&ready);
    FD_SET(socket_, &ready);
    timeval wait{5, 0};
    if (::select(0, &ready, nullptr, nullptr, &wait) == 1) {
      const SOCKET client = ::accept(socket_, nullptr, nullptr);
      if (client != INVALID_SOCKET) ::closesocket(client);
    }
    ::closesocket(socket_);
    socket_ = INVALID_SOCKET;
  }

 private:
  SOCKET socket_ = INVALID_SOCKET;
  int port_ = 0;
};

// The self-update starts the installer and then ends: the installer waits for the program's
// file to be free instead of failing on it.
TEST(InstallerOnWindows, WaitsForAnInstalledProgramThatIsStillRunning) {
  InstallerLock lock;
  TempDir temp;
  const std::string folder = temp / "Vaultwick";
  ASSERT_EQ(RunInstaller(VW_INSTALLER, folder), 0);

  // The installed program, held up by an update server that never answers.
  SilentPort port;
  ASSERT_NE(port.Port(), 0);
  const std::string data = temp.MakeDir("data");
  temp.WriteFile("data/InternetUpdate.ini", "[UpdateSettings]\r\nHost=127.0.0.1\r\nPort=" +
                                                std::to_string(port.Port()) + "\r\n");
  ProgramRun run;
  run.argv = {folder + "\\vaultwick-cli.exe", "--data-dir", data, "check-update"};
  run.outFile = temp / "cli-out.txt";
  run.errFile = temp / "cli-err.txt";
  ChildProcess program(run);
  ASSERT_TRUE(program.Started());
  std::this_thread::sleep_for(std::chrono::seconds(2));

  std::chrono::steady_clock::time_point programEnded;
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::seconds(4));
    port.Close();
    program.Wait();
    programEnded = std::chrono::steady_clock::now();
  });
  const int installed = RunInstaller(VW_INSTALLER, folder);
  const auto installerEnded = std::chrono::steady_clock::now();
  release.join();
  EXPECT_EQ(installed, 0);
  EXPECT_LE(programEnded, installerEnded) << "the installer did not wait for the program";
  EXPECT_TRUE(Exists(folder + "\\vaultwick-cli.exe"));

  ASSERT_EQ(RunAndWait(temp, {folder + "\\Uninstall.exe", "/S"}).status, 0);
  EXPECT_TRUE(Disappears(folder + "\\Uninstall.exe"));
}

// ---- The self-update ------------------------------------------------------------------------

bool AppearsWithin(const std::string& path, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!Exists(path) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  return Exists(path);
}

std::string ReadText(const std::string& path) {
  std::ifstream in(std::filesystem::path(WideFromUtf8(path)), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteText(const std::string& path, const std::string& text) {
  std::ofstream(std::filesystem::path(WideFromUtf8(path)), std::ios::binary) << text;
}

// The real minisign of the host (wine starts host programs). Wine reports a host program
// ended before it is, so each result is written under another name and renamed when whole.
class HostMinisign {
 public:
  explicit HostMinisign(const std::string& folder) : folder_(folder) {
    const std::string pub = HostPath(folder + "\\key.pub");
    const std::string key = HostPath(folder + "\\key.sec");
    RunHostShell("minisign -G -W -p " + ShellQuoted(pub + ".new") + " -s " + ShellQuoted(key) +
                 " </dev/null >/dev/null 2>&1 && mv " + ShellQuoted(pub + ".new") + " " +
                 ShellQuoted(pub));
    if (AppearsWithin(folder + "\\key.pub", std::chrono::seconds(30))) {
      const std::string text = ReadText(folder + "\\key.pub");
      const std::size_t line = text.find('\n');
      if (line != std::string::npos)
        publicKey_ = text.substr(line + 1, text.find('\n', line + 1) - line - 1);
    }
  }
  const std::string& PublicKey() const { return publicKey_; }

  // Writes file.minisig with `trustedComment`; true when it is there.
  bool Sign(const std::string& file, const std::string& trustedComment) const {
    const std::string host = HostPath(file);
    RunHostShell("minisign -S -s " + ShellQuoted(HostPath(folder_ + "\\key.sec")) + " -m " +
                 ShellQuoted(host) + " -t " + ShellQuoted(trustedComment) + " -x " +
                 ShellQuoted(host + ".sig-new") + " </dev/null >/dev/null 2>&1 && mv " +
                 ShellQuoted(host + ".sig-new") + " " + ShellQuoted(host + ".minisig"));
    return AppearsWithin(file + ".minisig", std::chrono::seconds(30));
  }

 private:
  std::string folder_;
  std::string publicKey_;
};

// The update server with the installer of this build, offered as the next build, and the
// update workflow of a program one build older, with its data folder.
class SelfUpdateOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(HostPath(temp.path()).empty()) << "the host's minisign runs under wine only";
    ASSERT_FALSE(minisign.PublicKey().empty()) << "minisign made no key";
    root = temp.MakeDir("server");
    data = temp.MakeDir("data");
    installer = root + "\\VaultwickInstall.exe";
    ASSERT_TRUE(
        ::CopyFileW(WideFromUtf8(VW_INSTALLER).c_str(), WideFromUtf8(installer).c_str(), FALSE));
    WriteText(installer + ".build", std::to_string(kOffered) + "\n");
    update_server::ServerOptions options;
    options.root = root;
    options.port = 0;
    server = std::make_unique<update_server::UpdateServer>(options);
    ASSERT_TRUE(server->Start().ok());
  }

  UpdateSettings Settings() const {
    UpdateSettings settings;
    settings.updateHost = "127.0.0.1";
    settings.updatePort = server->Port();
    settings.installerFile = "VaultwickInstall.exe";
    settings.appNotesFile = "VaultwickInstall.txt";
    settings.build = kOffered - 1;
    settings.mainPath = AddBackslash(data);
    settings.tempFolder = AddBackslash(temp.path());
    return settings;
  }

  static constexpr int kOffered = build::kVersionBuild + 1;
  TempDir temp;
  HostMinisign minisign{temp.MakeDir("keys")};
  std::string root;
  std::string data;
  std::string installer;
  std::unique_ptr<update_server::UpdateServer> server;
  FakeUpdateHost host;
};

TEST(InstallerCommandLine, QuotesThePathAndAsksForTheSilentInstall) {
  EXPECT_EQ(InstallerCommandLine("C:\\Users\\A B\\AppData\\Roaming\\Vaultwick\\updates\\"
                                 "VaultwickInstall.exe"),
            L"\"C:\\Users\\A B\\AppData\\Roaming\\Vaultwick\\updates\\VaultwickInstall.exe\" /S");
  // A quote cannot be in a Windows name; a trailing backslash still cannot end the quotes.
  EXPECT_EQ(InstallerCommandLine("C:\\x\\"),
            L"\"C:\\x\\\\\""
            L" /S");
}

TEST_F(SelfUpdateOnWindows, ASignedNewerInstallerIsVerifiedStartedSilentlyAndInstalls) {
  InstallerLock lock;
  ASSERT_TRUE(minisign.Sign(installer, "build:" + std::to_string(kOffered)));
  // The program as installed; its uninstaller goes, so that its return shows the new install.
  const std::string folder = temp / "Installed Vaultwick";
  ASSERT_EQ(RunInstaller(VW_INSTALLER, folder), 0);
  ASSERT_TRUE(::DeleteFileW(WideFromUtf8(folder + "\\Uninstall.exe").c_str()));

  UpdateWorkflow workflow(host, Settings(), minisign.PublicKey());
  std::vector<std::string> started;
  workflow.startInstaller = [&started](const std::string& file, const std::string& in) {
    started.push_back(file + " in " + in);
    return StartInstaller(file, in);
  };
  host.confirmAnswers = {true};
  workflow.WindowActivated();

  EXPECT_EQ(workflow.LastOutcome(), UpdateOutcome::InstallerStarted);
  const std::string kept = AddBackslash(data) + "updates\\";
  EXPECT_EQ(started, std::vector<std::string>{kept + "VaultwickInstall.exe in " + kept});
  EXPECT_NE(
      std::find(host.events.begin(), host.events.end(), "confirm: Run VaultwickInstall.exe now?"),
      host.events.end());
  // Installed without a window (there is no display here) over the earlier installation.
  EXPECT_TRUE(AppearsWithin(folder + "\\Uninstall.exe", std::chrono::seconds(60)));
  EXPECT_EQ(RegisteredFolder(), folder);
  const ProgramOutcome version = RunAndWait(temp, {folder + "\\vaultwick-cli.exe", "--version"});
  EXPECT_EQ(version.status, 0);

  ASSERT_EQ(RunAndWait(temp, {folder + "\\Uninstall.exe", "/S"}).status, 0);
  EXPECT_TRUE(Disappears(folder + "\\Uninstall.exe"));
}

TEST_F(SelfUpdateOnWindows, ATamperedUnsignedOrOlderInstallerIsDeletedAndNeverStarted) {
  struct Case {
    const char* name;
    const char* trustedComment;  // null: no signature on the server
    bool tamper;
    const char* reason;
  };
  const std::string offered = "build:" + std::to_string(kOffered);
  const std::string older = "build:" + std::to_string(kOffered - 1);
  const std::vector<Case> cases = {
      {"tampered", offered.c_str(), true, "the file does not match its signature"},
      {"unsigned", nullptr, false, "no signature from the server"},
      {"older build", older.c_str(), false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ::DeleteFileW(WideFromUtf8(installer + ".minisig").c_str());
    if (c.trustedComment) {
      ASSERT_TRUE(minisign.Sign(installer, c.trustedComment));
    }
    if (c.tamper)
      std::ofstream(std::filesystem::path(WideFromUtf8(installer)),
                    std::ios::binary | std::ios::app)
          << "x";
    FakeUpdateHost refusing;
    refusing.confirmAnswers = {true};
    UpdateWorkflow workflow(refusing, Settings(), minisign.PublicKey());
    bool started = false;
    workflow.startInstaller = [&started](const std::string&, const std::string&) {
      started = true;
      return true;
    };
    workflow.WindowActivated();

    EXPECT_EQ(workflow.LastOutcome(), UpdateOutcome::SignatureRejected);
    EXPECT_FALSE(started);
    const std::string reason = c.reason ? c.reason
                                        : "signed as build " + std::to_string(kOffered - 1) +
                                              ", offered as build " + std::to_string(kOffered);
    EXPECT_NE(std::find(refusing.log.begin(), refusing.log.end(),
                        "Signature check failed (" + reason + "); the download was deleted."),
              refusing.log.end());
    EXPECT_FALSE(Exists(AddBackslash(data) + "updates\\VaultwickInstall.exe"));
    for (const std::string& event : refusing.events)
      EXPECT_EQ(event.rfind("confirm:", 0), std::string::npos) << event;
  }
}

bool UnderWine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

// The access list of `path` in the security descriptor language; "" when it cannot be read.
std::wstring AccessListOf(const std::string& path) {
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  if (::GetNamedSecurityInfoW(WideFromUtf8(path).c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION,
                              nullptr, nullptr, &dacl, nullptr, &descriptor) != ERROR_SUCCESS)
    return {};
  wchar_t* sddl = nullptr;
  std::wstring text;
  if (::ConvertSecurityDescriptorToStringSecurityDescriptorW(
          descriptor, SDDL_REVISION_1, DACL_SECURITY_INFORMATION, &sddl, nullptr)) {
    text = sddl;
    ::LocalFree(sddl);
  }
  ::LocalFree(descriptor);
  return text;
}

// The folder the installer is verified and started in lets this user alone in, with nothing
// inherited from above, whether it is new or was there already.
TEST(InstallerFolderOnWindows, IsThisUsersAlone) {
  if (UnderWine())
    GTEST_SKIP() << "wine keeps no access list on a folder (it reports one made from the host's "
                    "mode bits, and leaves those as they are)";
  TempDir temp;
  const std::string folder = temp / "updates";
  for (int pass = 0; pass < 2; ++pass) {
    ASSERT_TRUE(MakePrivateFolder(folder).ok());
    const std::wstring text = AccessListOf(folder);
    EXPECT_EQ(text.rfind(L"D:P(A;OICI;FA;;;S-1-5-", 0), 0u) << Utf8FromWide(text);
    EXPECT_EQ(text.find(L")("), std::wstring::npos) << Utf8FromWide(text);
  }
}

// A data folder whose access list lets everybody replace what is in it keeps no installer.
TEST_F(SelfUpdateOnWindows, ADataFolderOthersCanChangeKeepsNoInstaller) {
  ASSERT_TRUE(minisign.Sign(installer, "build:" + std::to_string(kOffered)));
  PSECURITY_DESCRIPTOR open = nullptr;
  ASSERT_TRUE(::ConvertStringSecurityDescriptorToSecurityDescriptorW(
      L"D:P(A;OICI;FA;;;WD)", SDDL_REVISION_1, &open, nullptr));
  BOOL present = FALSE;
  BOOL defaulted = FALSE;
  PACL everybody = nullptr;
  ASSERT_TRUE(::GetSecurityDescriptorDacl(open, &present, &everybody, &defaulted));
  std::wstring path = WideFromUtf8(data);
  ASSERT_EQ(::SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT,
                                    DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                    nullptr, nullptr, everybody, nullptr),
            static_cast<DWORD>(ERROR_SUCCESS));
  ::LocalFree(open);

  host.confirmAnswers = {true};
  UpdateWorkflow workflow(host, Settings(), minisign.PublicKey());
  bool started = false;
  workflow.startInstaller = [&started](const std::string&, const std::string&) {
    started = true;
    return true;
  };
  workflow.WindowActivated();
  EXPECT_EQ(workflow.LastOutcome(), UpdateOutcome::DownloadFailed);
  EXPECT_FALSE(started);
  EXPECT_NE(
      std::find(host.log.begin(), host.log.end(),
                "Other users can change " + AddBackslash(data) + "; no update is kept there."),
      host.log.end());
}

}  // namespace
}  // namespace vw::testing
