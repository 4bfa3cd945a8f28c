// The Windows file-system layer on a real volume: links and junctions refused below a held
// folder, renames that never replace, long paths, names differing only in case, read-only
// files, and the host links wine follows on its own.
#include <windows.h>
#include <winioctl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/wide_text.h"
#include "util/unique_fd.h"

namespace vw::fs {
namespace {

// True only when ntdll exports wine_get_version. Tests use it to turn known gaps in wine into
// skips instead of failures.
bool UnderWine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

std::string TempRoot() {
  wchar_t buffer[MAX_PATH + 1];
  // GetTempPathW returns the count of characters written, without the closing null, so the wstring
  // takes exactly the path. That path ends in a separator, which SetUp relies on when it appends
  // its pattern.
  const DWORD size = ::GetTempPathW(MAX_PATH + 1, buffer);
  return platform::Utf8FromWide(std::wstring(buffer, size));
}

// Removes a tree through the layer itself, never through a link.
void RemoveTree(int parent, const std::string& name) {
  FileStat st;
  // StatAt does not follow the name, so a link or junction never counts as a folder here and is
  // never entered. Only real folders are listed and emptied.
  if (StatAt(parent, name, &st) != 0) return;
  if (S_ISDIR(st.st_mode)) {
    UniqueFd folder(OpenFolderAt(parent, name));
    std::vector<FolderEntry> entries;
    if (folder && ReadFolderEntries(folder.get(), entries) == 0)
      for (const FolderEntry& entry : entries) RemoveTree(folder.get(), entry.name);
    // The folder's own handle is closed before RemoveFolderAt, so this function holds nothing open
    // on the folder it removes.
    folder.reset();
    RemoveFolderAt(parent, name);
  } else if (RemoveFileAt(parent, name) != 0 && S_ISLNK(st.st_mode)) {
    RemoveFolderAt(parent, name);
  }
}

class WindowsFileSystem : public ::testing::Test {
 protected:
  void SetUp() override {
    // MakeTempFolder replaces the XXXXXX in path_, so afterwards path_ names the folder it made.
    // folder_ keeps that folder open for the "At" calls.
    path_ = TempRoot() + "vw-fs-XXXXXX";
    ASSERT_EQ(MakeTempFolder(path_), 0) << std::strerror(errno);
    folder_.reset(OpenFolder(path_));
    ASSERT_TRUE(folder_.valid()) << std::strerror(errno);
  }
  void TearDown() override {
    folder_.reset();
    // Splitting at the last backslash gives the temp folder and this test's folder name. The tree
    // is then removed through RemoveTree, so links planted inside it are removed rather than
    // followed.
    const std::size_t cut = path_.find_last_of('\\');
    UniqueFd temp(OpenFolder(path_.substr(0, cut)));
    if (temp) RemoveTree(temp.get(), path_.substr(cut + 1));
  }

  void WriteNew(int folder, const std::string& name, const std::string& text) {
    // CreateNewFileAt refuses a taken name, so each call needs a fresh name. A failed ASSERT here
    // ends only this helper, and the test goes on.
    UniqueFd file(CreateNewFileAt(folder, name, 0644));
    ASSERT_TRUE(file.valid()) << name << ": " << std::strerror(errno);
    ASSERT_EQ(fs::Write(file.get(), text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  std::string Read(int folder, const std::string& name) {
    UniqueFd file(OpenFileForReadingAt(folder, name));
    // A failed open returns the system's error text in angle brackets instead of failing, so a
    // mismatched expectation shows why the open failed.
    if (!file) return "<" + std::string(std::strerror(errno)) + ">";
    std::string text;
    char buffer[256];
    for (ssize_t n; (n = fs::Read(file.get(), buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<std::size_t>(n));
    return text;
  }
  std::vector<std::string> Names(int folder) {
    std::vector<FolderEntry> entries;
    EXPECT_EQ(ReadFolderEntries(folder, entries), 0);
    std::vector<std::string> names;
    for (const FolderEntry& entry : entries) names.push_back(entry.name);
    // Sorted, so comparisons do not depend on the order in which the folder is listed.
    std::sort(names.begin(), names.end());
    return names;
  }

  std::string path_;
  UniqueFd folder_;
};

// ---- Links and junctions ---------------------------------------------------------------------

// A junction made with FSCTL_SET_REPARSE_POINT; false when the file system refuses it.
bool MakeJunction(const std::string& link_path, const std::string& target_path) {
  std::wstring link;
  std::wstring target;
  platform::WideFromUtf8(link_path, link);
  platform::WideFromUtf8(target_path, target);
  // The junction begins as an empty folder, and the reparse point is then set on that folder.
  if (!::CreateDirectoryW(link.c_str(), nullptr)) return false;
  // FILE_FLAG_OPEN_REPARSE_POINT with FILE_FLAG_BACKUP_SEMANTICS opens the folder itself for
  // writing rather than anything it would lead to.
  HANDLE handle = ::CreateFileW(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_FLAG_OPEN_REPARSE_POINT | FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  const std::wstring substitute = L"\\??\\" + target;
  // The buffer is an 8-byte header and 8 bytes of offsets and lengths, followed by both names in
  // UTF-16, each with its closing null. For a 10-character target, the substitute has 14
  // characters, so the buffer is 16 + (14 + 10 + 2) × 2 = 68 bytes.
  std::vector<unsigned char> data(8 + 8 + (substitute.size() + target.size() + 2) * 2);
  // Writes a 16-bit value low byte first.
  auto put16 = [&](std::size_t at, std::size_t value) {
    data[at] = static_cast<unsigned char>(value);
    data[at + 1] = static_cast<unsigned char>(value >> 8);
  };
  const ULONG tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(data.data(), &tag, 4);
  // The data length counts everything after the 8-byte header.
  put16(4, data.size() - 8);
  // The substitute name starts at offset 0 of the name area, and the print name starts right after
  // the substitute's null. Both lengths leave out the nulls.
  put16(8, 0);
  put16(10, substitute.size() * 2);
  put16(12, substitute.size() * 2 + 2);
  put16(14, target.size() * 2);
  std::memcpy(data.data() + 16, substitute.c_str(), substitute.size() * 2 + 2);
  std::memcpy(data.data() + 16 + substitute.size() * 2 + 2, target.c_str(), target.size() * 2 + 2);
  DWORD done = 0;
  const BOOL made = ::DeviceIoControl(handle, FSCTL_SET_REPARSE_POINT, data.data(),
                                      static_cast<DWORD>(data.size()), nullptr, 0, &done, nullptr);
  ::CloseHandle(handle);
  // A failed attempt removes the empty folder it made.
  if (!made) ::RemoveDirectoryW(link.c_str());
  return made;
}

// What every no-follow function does with a link or junction `name` in `folder` that leads to a
// folder holding "secret.txt".
void ExpectRefusedAsLink(int folder, const std::string& name) {
  // Every check below expects refusal, so no path through the link can read from or plant into the
  // folder it leads to.
  errno = 0;
  EXPECT_EQ(OpenFolderAt(folder, name), -1);
  EXPECT_TRUE(errno == ENOTDIR || errno == ELOOP) << std::strerror(errno);
  errno = 0;
  // A trailing separator must not turn the link into something that opens.
  EXPECT_EQ(OpenFolderAt(folder, name + "\\"), -1) << "a closing separator opens no link";
  errno = 0;
  EXPECT_EQ(OpenFileForReadingAt(folder, name + "\\secret.txt"), -1);
  EXPECT_EQ(errno, ENOTDIR) << std::strerror(errno);
  errno = 0;
  EXPECT_EQ(CreateNewFileAt(folder, name + "\\planted.txt", 0644), -1);
  EXPECT_EQ(errno, ENOTDIR) << std::strerror(errno);
  FileStat st;
  ASSERT_EQ(StatAt(folder, name, &st), 0) << std::strerror(errno);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << std::oct << st.st_mode;
  std::vector<FolderEntry> entries;
  ASSERT_EQ(ReadFolderEntries(folder, entries), 0);
  // Entries with other names are skipped. If the name is missing from the listing, this loop
  // checks nothing.
  for (const FolderEntry& entry : entries)
    if (entry.name == name) {
      EXPECT_EQ(entry.kind, EntryKind::Link);
    }
}

TEST_F(WindowsFileSystem, SymbolicLinksAndJunctionsAreNeverFollowedBelowAHeldFolder) {
  ASSERT_EQ(MakeFolderAt(folder_.get(), "outside", 0755), 0);
  UniqueFd outside(OpenFolderAt(folder_.get(), "outside"));
  WriteNew(outside.get(), "secret.txt", "secret");
  ASSERT_EQ(MakeFolderAt(folder_.get(), "mirror", 0755), 0);
  UniqueFd mirror(OpenFolderAt(folder_.get(), "mirror"));

  // Making a symbolic link needs a right the account may lack. Under wine, ENOSYS marks a call
  // that reported success but made nothing.
  if (MakeLinkAt(path_ + "\\outside", mirror.get(), "folder-link") != 0) {
    if (errno == ENOSYS && UnderWine())
      GTEST_SKIP()
          << "wine makes no symbolic links (CreateSymbolicLinkW reports success, makes nothing)";
    GTEST_SKIP() << "no right to make symbolic links here: " << std::strerror(errno);
  }
  ExpectRefusedAsLink(mirror.get(), "folder-link");
  // Removing the link removes the link, never what it leads to.
  EXPECT_EQ(RemoveFileAt(mirror.get(), "folder-link"), 0) << std::strerror(errno);
  EXPECT_EQ(Read(outside.get(), "secret.txt"), "secret");

  ASSERT_EQ(MakeLinkAt(path_ + "\\outside\\secret.txt", mirror.get(), "file-link"), 0);
  errno = 0;
  // A file link opened by name fails with ELOOP, while a folder link may give ENOTDIR or ELOOP.
  EXPECT_EQ(OpenFileForReadingAt(mirror.get(), "file-link"), -1);
  EXPECT_EQ(errno, ELOOP);
  std::string text;
  // The link's text comes back as it was given: the full backslash path to the file outside.
  ASSERT_EQ(ReadLinkAt(mirror.get(), "file-link", text), 0);
  EXPECT_EQ(text, path_ + "\\outside\\secret.txt");
  // The rename moves the link itself. Removing it under its new name still leaves the target
  // intact.
  ASSERT_EQ(RenameAt(mirror.get(), "file-link", mirror.get(), "moved-link", RenameMode::NoReplace),
            0);
  EXPECT_EQ(RemoveFileAt(mirror.get(), "moved-link"), 0);
  EXPECT_EQ(Read(outside.get(), "secret.txt"), "secret");
}

TEST_F(WindowsFileSystem, JunctionsAreNeverFollowedBelowAHeldFolder) {
  ASSERT_EQ(MakeFolderAt(folder_.get(), "outside", 0755), 0);
  UniqueFd outside(OpenFolderAt(folder_.get(), "outside"));
  WriteNew(outside.get(), "secret.txt", "secret");
  ASSERT_EQ(MakeFolderAt(folder_.get(), "mirror", 0755), 0);
  UniqueFd mirror(OpenFolderAt(folder_.get(), "mirror"));
  // The junction is made directly through Windows calls, not through the layer. GetLastError is
  // read at once so nothing else can change it first.
  if (!MakeJunction(path_ + "\\mirror\\junction", path_ + "\\outside")) {
    const DWORD error = ::GetLastError();
    if (UnderWine() && error == ERROR_NOT_SUPPORTED)
      GTEST_SKIP() << "wine sets no reparse points (FSCTL_SET_REPARSE_POINT is not supported)";
    FAIL() << "no junction made, error " << error;
  }
  ExpectRefusedAsLink(mirror.get(), "junction");
  // RemoveFolderAt refuses the junction with ENOTDIR, while RemoveFileAt removes it, so the layer
  // treats a junction as a link and not as a folder.
  EXPECT_EQ(RemoveFolderAt(mirror.get(), "junction"), -1);
  EXPECT_EQ(errno, ENOTDIR);
  EXPECT_EQ(RemoveFileAt(mirror.get(), "junction"), 0) << std::strerror(errno);
  EXPECT_EQ(Read(outside.get(), "secret.txt"), "secret");
}

// Starts `command` with the host's shell (wine starts host programs). Wine gives no real
// process handle for it, so the caller waits for what the command does.
bool StartOnHost(const std::string& command) {
  std::wstring line;
  std::string quoted;
  for (char c : command) {
    // Each double quote gets a backslash, so the command stays whole inside the double-quoted sh
    // -c argument. Other characters pass through as they are.
    if (c == '"') quoted += '\\';
    quoted += c;
  }
  platform::WideFromUtf8("/bin/sh -c \"" + quoted + "\"", line);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // CreateProcessW may modify its command-line buffer, so it is given line.data() from a non-const
  // wstring.
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
    return false;
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  // Both handles are already closed. True means only that the start was accepted, not that the
  // command ran or finished.
  return true;
}

// Whether `done` comes true within ten seconds.
template <typename Done>
bool Within10Seconds(Done done) {
  // 200 checks, 50 ms apart, make up the ten seconds. done is checked before the first sleep, so a
  // condition that is already true returns at once.
  for (int i = 0; i < 200; ++i) {
    if (done()) return true;
    ::Sleep(50);
  }
  return false;
}

// Wine's own way: a link of the host system inside the wine drive is followed below the NT
// layer, and deleting or renaming the handle acts on its target. The layer must see through it.
TEST_F(WindowsFileSystem, HostLinksUnderWineAreTreatedAsLinksAndTheirTargetsLeftAlone) {
  if (!UnderWine()) GTEST_SKIP() << "host links of a wine drive exist only under wine";
  using UnixName = char*(CDECL*)(const wchar_t*);
  // wine_get_unix_file_name turns the test folder's Windows path into the host path that the
  // host's ln needs.
  const auto unix_name = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  ASSERT_NE(unix_name, nullptr);
  std::wstring wide;
  platform::WideFromUtf8(path_, wide);
  char* unix_folder = unix_name(wide.c_str());
  ASSERT_NE(unix_folder, nullptr);
  // The name is copied into host before its buffer is freed from the process heap.
  const std::string host = unix_folder;
  ::HeapFree(::GetProcessHeap(), 0, unix_folder);

  ASSERT_EQ(MakeFolderAt(folder_.get(), "outside", 0755), 0);
  UniqueFd outside(OpenFolderAt(folder_.get(), "outside"));
  WriteNew(outside.get(), "secret.txt", "secret");
  ASSERT_EQ(MakeFolderAt(folder_.get(), "mirror", 0755), 0);
  UniqueFd mirror(OpenFolderAt(folder_.get(), "mirror"));
  // Planted by the host's ln (wine starts host programs), pointing inside this test's folder.
  const std::string plant = "/bin/ln -s \"" + host + "/outside\" \"" + host +
                            "/mirror/folder-link\" && /bin/ln -s \"" + host +
                            "/outside/secret.txt\" \"" + host + "/mirror/file-link\"";
  FileStat st;
  // StatTargetAt follows the names, so it succeeds only once both links exist and lead to real
  // targets.
  const auto planted = [&] {
    return StatTargetAt(mirror.get(), "folder-link", &st) == 0 &&
           StatTargetAt(mirror.get(), "file-link", &st) == 0;
  };
  // A failed start, or ten seconds without both links, skips the test instead of failing it,
  // because it depends on wine running host programs.
  if (!StartOnHost(plant) || !Within10Seconds(planted))
    GTEST_SKIP() << "wine did not run the host's ln: " << plant;

  ExpectRefusedAsLink(mirror.get(), "folder-link");
  errno = 0;
  EXPECT_EQ(OpenFileForReadingAt(mirror.get(), "file-link"), -1);
  EXPECT_EQ(errno, ELOOP);
  ASSERT_EQ(StatAt(mirror.get(), "file-link", &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  std::string text;
  ASSERT_EQ(ReadLinkAt(mirror.get(), "file-link", text), 0);
  // ReadLinkAt gives the target back as a Windows path under path_, not as the host path that was
  // planted.
  EXPECT_EQ(text, path_ + "\\outside\\secret.txt");
  // Deleting or renaming through the handle would reach the target outside: refused.
  for (const char* link : {"file-link", "folder-link"}) {
    errno = 0;
    EXPECT_EQ(RemoveFileAt(mirror.get(), link), -1) << link;
    // Refused with EPERM. The rename and SetModeAt that follow must fail too, since each would act
    // on the target through the host link.
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(RenameAt(mirror.get(), link, mirror.get(), "renamed", RenameMode::NoReplace), -1)
        << link;
    EXPECT_EQ(SetModeAt(mirror.get(), link, 0444), -1) << link;
  }
  // The outside folder must still hold only secret.txt, with its text and its 0644 mode unchanged.
  EXPECT_EQ(Names(outside.get()), std::vector<std::string>{"secret.txt"});
  EXPECT_EQ(Read(outside.get(), "secret.txt"), "secret");
  FileStat secret;
  ASSERT_EQ(StatAt(outside.get(), "secret.txt", &secret), 0);
  EXPECT_EQ(secret.st_mode, S_IFREG | 0644u);
  // The test's own clean-up would meet the same refusal: the host removes the links.
  ASSERT_TRUE(StartOnHost("/bin/rm -f \"" + host + "/mirror/file-link\" \"" + host +
                          "/mirror/folder-link\""));
  // Removal by the host happens in the background, so the test polls until mirror lists no names.
  EXPECT_TRUE(Within10Seconds([&] { return Names(mirror.get()).empty(); }));
}

// ---- Renames ---------------------------------------------------------------------------------

TEST_F(WindowsFileSystem, NoReplaceRenameNeverReplacesAndReplaceDoes) {
  WriteNew(folder_.get(), "a.txt", "A");
  WriteNew(folder_.get(), "b.txt", "B");
  errno = 0;
  EXPECT_EQ(RenameAt(folder_.get(), "a.txt", folder_.get(), "b.txt", RenameMode::NoReplace), -1);
  EXPECT_EQ(errno, EEXIST);
  errno = 0;
  // Names are compared without regard to case, so "B.TXT" is taken by "b.txt" and gets the same
  // EEXIST.
  EXPECT_EQ(RenameAt(folder_.get(), "a.txt", folder_.get(), "B.TXT", RenameMode::NoReplace), -1)
      << "a name differing only in case is the same entry";
  EXPECT_EQ(errno, EEXIST);
  EXPECT_EQ(Read(folder_.get(), "a.txt"), "A");
  EXPECT_EQ(Read(folder_.get(), "b.txt"), "B");

  ASSERT_EQ(MakeFolderAt(folder_.get(), "sub", 0755), 0);
  UniqueFd sub(OpenFolderAt(folder_.get(), "sub"));
  // NoReplace succeeds when the name in the other folder is free.
  EXPECT_EQ(RenameAt(folder_.get(), "a.txt", sub.get(), "a.txt", RenameMode::NoReplace), 0);
  EXPECT_EQ(Read(sub.get(), "a.txt"), "A");
  // Replace overwrites b.txt with A's content, leaving the top folder with only b.txt and sub.
  EXPECT_EQ(RenameAt(sub.get(), "a.txt", folder_.get(), "b.txt", RenameMode::Replace), 0);
  EXPECT_EQ(Read(folder_.get(), "b.txt"), "A");
  EXPECT_EQ(Names(folder_.get()), (std::vector<std::string>{"b.txt", "sub"}));
  errno = 0;
  EXPECT_EQ(RenameAt(folder_.get(), "missing", folder_.get(), "x", RenameMode::NoReplace), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(WindowsFileSystem, RenameChangesTheCaseOfAName) {
  WriteNew(folder_.get(), "Report.txt", "R");
  ASSERT_EQ(
      RenameAt(folder_.get(), "Report.txt", folder_.get(), "report.txt", RenameMode::NoReplace), 0)
      << std::strerror(errno);
  // Under wine, a rename that changes only case may keep the old spelling. That case is skipped,
  // not failed.
  if (UnderWine() && Names(folder_.get()) == std::vector<std::string>{"Report.txt"})
    GTEST_SKIP() << "wine keeps the old case of a name on a rename that changes only its case";
  EXPECT_EQ(Names(folder_.get()), std::vector<std::string>{"report.txt"});
  EXPECT_EQ(Read(folder_.get(), "report.txt"), "R");
}

TEST_F(WindowsFileSystem, NamesDifferingOnlyInCaseAreOneEntry) {
  WriteNew(folder_.get(), "Report.txt", "R");
  errno = 0;
  // Creating a file or a folder under a name that differs only in case is refused with EEXIST.
  EXPECT_EQ(CreateNewFileAt(folder_.get(), "report.txt", 0644), -1);
  EXPECT_EQ(errno, EEXIST);
  errno = 0;
  EXPECT_EQ(MakeFolderAt(folder_.get(), "REPORT.TXT", 0755), -1);
  EXPECT_EQ(errno, EEXIST);
  FileStat upper;
  FileStat lower;
  ASSERT_EQ(StatAt(folder_.get(), "Report.txt", &upper), 0);
  ASSERT_EQ(StatAt(folder_.get(), "report.TXT", &lower), 0);
  // Both spellings stat to the same device and file number, so they name one entry. The listing
  // keeps the spelling the file was made with.
  EXPECT_EQ(upper.st_dev, lower.st_dev);
  EXPECT_EQ(upper.st_ino, lower.st_ino);
  EXPECT_EQ(Read(folder_.get(), "REPORT.txt"), "R");
  EXPECT_EQ(Names(folder_.get()), std::vector<std::string>{"Report.txt"});
}

// ---- Paths -----------------------------------------------------------------------------------

TEST_F(WindowsFileSystem, PathsBeyondMaxPathRoundTrip) {
  std::string path = path_;
  UniqueFd folder(Duplicate(folder_.get()));
  const std::string part(50, 'p');
  // Each level adds a backslash and a name of 51 or more characters, 50 'p' plus the depth, until
  // path reaches 400 characters. For example, a 40-character path_ needs 7 levels to reach 40 + 7
  // × 52 = 404.
  for (int depth = 0; path.size() < 400; ++depth) {
    const std::string name = part + std::to_string(depth);
    ASSERT_EQ(MakeFolderAt(folder.get(), name, 0755), 0) << std::strerror(errno);
    // folder moves one level down each time, so every call stays relative and short while path
    // tracks the full length.
    folder.reset(OpenFolderAt(folder.get(), name));
    ASSERT_TRUE(folder.valid()) << depth << ": " << std::strerror(errno);
    path += "\\" + name;
  }
  const std::string file = path + "\\long.txt";
  // The file's path must pass the classic 260-character limit so that the path-taking calls below
  // meet a long path.
  ASSERT_GT(file.size(), 260u);
  {
    UniqueFd created(CreateNewFile(file, 0644));
    ASSERT_TRUE(created.valid()) << std::strerror(errno);
    ASSERT_EQ(fs::Write(created.get(), "long", 4), 4);
  }
  Result<std::string> text = ReadSmallFile(file, 100);
  ASSERT_TRUE(text.ok()) << text.error();
  EXPECT_EQ(text.value(), "long");
  FileStat by_path;
  FileStat by_folder;
  ASSERT_EQ(StatPath(file, &by_path), 0);
  ASSERT_EQ(StatAt(folder.get(), "long.txt", &by_folder), 0);
  EXPECT_EQ(by_path.st_ino, by_folder.st_ino);
  std::string resolved;
  ASSERT_EQ(RealPath(file, resolved), 0);
  // RealPath returns the path in the same form it was given, with no long-path prefix added.
  EXPECT_EQ(resolved, file);
  // Forward slashes and the \\?\ form name the same file.
  std::string slashes = file;
  for (char& c : slashes)
    if (c == '\\') c = '/';
  EXPECT_EQ(StatPath(slashes, &by_path), 0);
  EXPECT_EQ(StatPath("\\\\?\\" + file, &by_path), 0);
  UniqueFd long_folder(OpenFolder(path));
  EXPECT_TRUE(long_folder.valid());
  std::int64_t free_bytes = 0;
  EXPECT_EQ(FreeSpace(path, &free_bytes), 0);
  EXPECT_GT(free_bytes, 0);
  EXPECT_EQ(RenamePath(file, path + "\\renamed.txt", RenameMode::NoReplace), 0);
  EXPECT_EQ(RemoveFile(path + "\\renamed.txt"), 0);
  // After the rename and the removal by path, the name is gone when looked up through the held
  // folder too.
  EXPECT_EQ(StatAt(folder.get(), "renamed.txt", &by_folder), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST_F(WindowsFileSystem, NamesAreUtf8InsideAndUtf16OnDisk) {
  const std::string name = "\xC3\xA9t\xC3\xA9-\xE6\xBC\xA2-\xF0\x9F\x93\x81.txt";  // été-漢-📁
  WriteNew(folder_.get(), name, "x");
  EXPECT_EQ(Names(folder_.get()), std::vector<std::string>{name});
  std::wstring wide;
  ASSERT_TRUE(platform::WideFromUtf8(path_ + "\\" + name, wide));
  EXPECT_NE(::GetFileAttributesW(wide.c_str()), INVALID_FILE_ATTRIBUTES);
  errno = 0;
  // A name that is not valid UTF-8 is refused with EILSEQ instead of being created.
  EXPECT_EQ(CreateNewFileAt(folder_.get(), "bad\xFF.txt", 0644), -1);
  EXPECT_EQ(errno, EILSEQ);
}

TEST(WideText, RoundTripsEveryNameAndRefusesWhatIsNotUtf8) {
  // 0xD800 on its own is an unpaired surrogate. Utf8FromWide still turns it into three bytes, and
  // WideFromUtf8 turns them back, so any wide name Windows can hold makes the round trip.
  const std::wstring lone = {L'a', static_cast<wchar_t>(0xD800), L'b'};
  const std::string wtf8 = platform::Utf8FromWide(lone);
  EXPECT_EQ(wtf8,
            "a\xED\xA0\x80"
            "b");
  std::wstring back;
  ASSERT_TRUE(platform::WideFromUtf8(wtf8, back));
  EXPECT_EQ(back, lone);
  // None of these byte strings is accepted, even though the lone surrogate above is.
  for (const char* bad : {"\xFF", "\xC0\x80", "\xE6\xBC", "\xED\xA0\xBD\xED\xB3\x81"})
    EXPECT_FALSE(platform::WideFromUtf8(bad, back)) << bad;
}

// ---- Status ----------------------------------------------------------------------------------

TEST_F(WindowsFileSystem, ReadOnlyFilesStatWithoutWriteBitsAndStillGo) {
  WriteNew(folder_.get(), "ro.txt", "old");
  {
    UniqueFd file(OpenFileForReadingAt(folder_.get(), "ro.txt"));
    // SetMode works on a handle opened only for reading; 0444 makes the file read-only.
    ASSERT_EQ(SetMode(file.get(), 0444), 0) << std::strerror(errno);
  }
  FileStat st;
  ASSERT_EQ(StatAt(folder_.get(), "ro.txt", &st), 0);
  // A read-only file reports no write bits, and SetModeAt with 0644 brings them back.
  EXPECT_EQ(st.st_mode, S_IFREG | 0444u);
  ASSERT_EQ(SetModeAt(folder_.get(), "ro.txt", 0644), 0);
  ASSERT_EQ(StatAt(folder_.get(), "ro.txt", &st), 0);
  EXPECT_EQ(st.st_mode, S_IFREG | 0644u);
  ASSERT_EQ(SetModeAt(folder_.get(), "ro.txt", 0444), 0);
  // A POSIX rename replaces a read-only file and unlink removes one: so here.
  WriteNew(folder_.get(), "new.txt", "new");
  EXPECT_EQ(RenameAt(folder_.get(), "new.txt", folder_.get(), "ro.txt", RenameMode::Replace), 0)
      << std::strerror(errno);
  EXPECT_EQ(Read(folder_.get(), "ro.txt"), "new");
  WriteNew(folder_.get(), "ro2.txt", "x");
  ASSERT_EQ(SetModeAt(folder_.get(), "ro2.txt", 0400), 0);
  // A file set to 0400 can still be removed, as unlink on POSIX allows.
  EXPECT_EQ(RemoveFileAt(folder_.get(), "ro2.txt"), 0) << std::strerror(errno);
  ASSERT_EQ(MakeFolderAt(folder_.get(), "sub", 0755), 0);
  ASSERT_EQ(StatAt(folder_.get(), "sub", &st), 0);
  // A new folder reports 0755.
  EXPECT_EQ(st.st_mode, S_IFDIR | 0755u);
}

TEST_F(WindowsFileSystem, StatKeepsHundredNanosecondTimesAndFileIdentity) {
  WriteNew(folder_.get(), "t.txt", "12345");
  // A file opened as a folder fails with ENOTDIR.
  UniqueFd file(OpenFolderAt(folder_.get(), "t.txt"));
  EXPECT_FALSE(file.valid());
  EXPECT_EQ(errno, ENOTDIR);
  UniqueFd writable(OpenFolderForListing(folder_.get()));
  ASSERT_TRUE(writable.valid());
  {
    UniqueFd created(CreateNewFileAt(folder_.get(), "u.txt", 0644));
    // The nanosecond parts are multiples of 100, so they can be stored in 100-nanosecond units and
    // read back exactly, as the checks on StatOpen require.
    struct timespec accessed {
      1500000000, 100
    };
    struct timespec modified {
      1600000000, 123456700
    };
    ASSERT_EQ(SetTimes(created.get(), accessed, modified), 0) << std::strerror(errno);
    FileStat open_st;
    ASSERT_EQ(StatOpen(created.get(), &open_st), 0);
    EXPECT_EQ(open_st.st_mtim.tv_sec, 1600000000);
    EXPECT_EQ(open_st.st_mtim.tv_nsec, 123456700);
    EXPECT_EQ(open_st.st_atim.tv_sec, 1500000000);
    // UTIME_OMIT leaves the access time alone while the modify time moves to 1700000000. Both are
    // checked after the handle closes.
    struct timespec omit {
      0, UTIME_OMIT
    };
    struct timespec later {
      1700000000, 0
    };
    ASSERT_EQ(SetTimes(created.get(), omit, later), 0);
  }
  FileStat u;
  FileStat t;
  ASSERT_EQ(StatAt(folder_.get(), "u.txt", &u), 0);
  ASSERT_EQ(StatAt(folder_.get(), "t.txt", &t), 0);
  EXPECT_EQ(u.st_mtim.tv_sec, 1700000000);
  EXPECT_EQ(u.st_atim.tv_sec, 1500000000);
  EXPECT_EQ(t.st_size, 5);
  // A freshly made file has a single link. Two files share a device but not a file number, and
  // StatOpen on a handle agrees with StatAt on the name.
  EXPECT_EQ(t.st_nlink, 1u);
  EXPECT_EQ(t.st_dev, u.st_dev);
  EXPECT_NE(t.st_ino, u.st_ino);
  UniqueFd reading(OpenFileForReadingAt(folder_.get(), "t.txt"));
  FileStat open_t;
  ASSERT_EQ(StatOpen(reading.get(), &open_t), 0);
  EXPECT_EQ(open_t.st_ino, t.st_ino);
  EXPECT_EQ(open_t.st_dev, t.st_dev);
}

// ---- Making and removing ---------------------------------------------------------------------

TEST_F(WindowsFileSystem, RemovalsAndOpensFailWithThePosixErrors) {
  ASSERT_EQ(MakeFolderAt(folder_.get(), "full", 0755), 0);
  UniqueFd full(OpenFolderAt(folder_.get(), "full"));
  WriteNew(full.get(), "f.txt", "f");
  WriteNew(folder_.get(), "plain.txt", "p");
  const int folder = folder_.get();
  struct Case {
    const char* what;
    std::function<int()> call;
    int error;
  };
  const Case cases[] = {
      {"remove a full folder", [&] { return RemoveFolderAt(folder, "full"); }, ENOTEMPTY},
      {"remove a folder as a file", [&] { return RemoveFileAt(folder, "full"); }, EISDIR},
      {"remove a file as a folder", [&] { return RemoveFolderAt(folder, "plain.txt"); }, ENOTDIR},
      {"remove a missing file", [&] { return RemoveFileAt(folder, "missing"); }, ENOENT},
      {"open a missing folder", [&] { return OpenFolderAt(folder, "missing"); }, ENOENT},
      {"open a file as a folder", [&] { return OpenFolderAt(folder, "plain.txt"); }, ENOTDIR},
      {"open below a file", [&] { return OpenFileForReadingAt(folder, "plain.txt\\x"); }, ENOTDIR},
      {"make an existing file", [&] { return CreateNewFileAt(folder, "plain.txt", 0644); }, EEXIST},
      {"make an existing folder", [&] { return MakeFolderAt(folder, "full", 0755); }, EEXIST},
      {"name the parent", [&] { return OpenFolderAt(folder, ".."); }, EINVAL},
  };
  for (const Case& c : cases) {
    errno = 0;
    EXPECT_EQ(c.call(), -1) << c.what;
    EXPECT_EQ(errno, c.error) << c.what << ": " << std::strerror(errno);
  }
  EXPECT_EQ(RemoveFileAt(full.get(), "f.txt"), 0);
  // full is closed before its folder is removed, so no handle of the test remains on it.
  full.reset();
  EXPECT_EQ(RemoveFolderAt(folder_.get(), "full"), 0) << std::strerror(errno);
  EXPECT_EQ(Names(folder_.get()), std::vector<std::string>{"plain.txt"});
}

TEST_F(WindowsFileSystem, DescriptorsReadWriteAtOffsetsAndLock) {
  UniqueFd file(CreateNewFile(path_ + "\\data.bin", 0644));
  ASSERT_TRUE(file.valid());
  ASSERT_EQ(fs::Write(file.get(), "0123456789", 10), 10);
  char two[2];
  // ReadAt reads "45" from offset 4 without moving the file offset.
  EXPECT_EQ(ReadAt(file.get(), two, 2, 4), 2);
  EXPECT_EQ(std::string(two, 2), "45");
  EXPECT_EQ(WriteAt(file.get(), "ab", 2, 0), 2);
  // WriteAt at offset 0 changes the first two bytes, while a plain Write still lands at offset 10.
  // The file becomes "ab23456789!".
  EXPECT_EQ(fs::Write(file.get(), "!", 1), 1) << "the offset stays after the end";
  // Reading past the end returns 0 bytes, not an error.
  EXPECT_EQ(ReadAt(file.get(), two, 2, 20), 0);
  // Truncating to 4 bytes leaves "ab23".
  EXPECT_EQ(Truncate(file.get(), 4), 0);
  EXPECT_EQ(Sync(file.get()), 0);
  EXPECT_EQ(Sync(folder_.get()), 0);
  FileStat st;
  ASSERT_EQ(StatOpen(file.get(), &st), 0);
  EXPECT_EQ(st.st_size, 4);
  // With no holes, data starts at 0 and the first hole is at the end, offset 4.
  EXPECT_EQ(SeekData(file.get(), 0), 0);
  EXPECT_EQ(SeekHole(file.get(), 0), 4);
  file.reset();
  // The 4-byte file is over the 3-byte cap, so the read fails with EFBIG and states the cap.
  Result<std::string> text = ReadSmallFile(path_ + "\\data.bin", 3);
  EXPECT_FALSE(text.ok());
  EXPECT_EQ(errno, EFBIG);
  EXPECT_EQ(text.error(), "larger than 3 bytes");
  text = ReadSmallFile(path_, 100);
  EXPECT_FALSE(text.ok());
  EXPECT_EQ(errno, EISDIR);

  UniqueFd first(OpenFileForAppending(path_ + "\\data.bin"));
  UniqueFd second(OpenFileForAppending(path_ + "\\data.bin"));
  ASSERT_TRUE(first.valid() && second.valid());
  EXPECT_EQ(LockFile(first.get()), 0);
  // While first holds the lock, a second handle on the same file is refused with EWOULDBLOCK.
  EXPECT_EQ(LockFile(second.get()), -1);
  EXPECT_EQ(errno, EWOULDBLOCK);
  first.reset();
  // Once first is closed, second appends "Z" to the 4-byte file, giving "ab23Z".
  EXPECT_EQ(fs::Write(second.get(), "Z", 1), 1);
  second.reset();
  text = ReadSmallFile(path_ + "\\data.bin", 100);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value(), "ab23Z");
}

TEST_F(WindowsFileSystem, TemporaryFilesAndFolders) {
  std::string pattern = path_ + "\\part-XXXXXX";
  UniqueFd temp(MakeTempFile(pattern));
  ASSERT_TRUE(temp.valid()) << std::strerror(errno);
  // XXXXXX is replaced in place: "\part-" is 6 characters and the replacement is 6 more, so the
  // pattern ends 12 characters longer than path_.
  EXPECT_EQ(pattern.size(), path_.size() + 12);
  EXPECT_EQ(pattern.find("XXXXXX"), std::string::npos);
  std::string folder = path_ + "\\dir-XXXXXX";
  ASSERT_EQ(MakeTempFolder(folder), 0);
  FileStat st;
  ASSERT_EQ(StatPath(folder, &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  {
    UniqueFd anonymous(MakeAnonymousTempFile(path_));
    ASSERT_TRUE(anonymous.valid()) << std::strerror(errno);
    EXPECT_EQ(fs::Write(anonymous.get(), "x", 1), 1);
  }
  // Only the part- file and the dir- folder remain, since the anonymous file disappears when its
  // descriptor closes.
  EXPECT_EQ(Names(folder_.get()).size(), 2u) << "the anonymous file is gone with its descriptor";
  long type = 0;
  EXPECT_EQ(FileSystemType(path_, &type), 0);
  EXPECT_NE(CurrentFolder(), "");
}

}  // namespace
}  // namespace vw::fs
