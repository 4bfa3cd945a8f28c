// Paths on Windows: the wide file interfaces with the long-path form, the shell's known folders,
// GetDiskFreeSpaceExW, SetFileTime and the module's own file name.
#include <windows.h>
// After windows.h:
#include <knownfolders.h>
#include <shlobj.h>
#include <winnetwk.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "util/paths.h"
#include "util/windows_path.h"

namespace vw {

namespace {

constexpr std::size_t kLongPathLimit = 260;
constexpr std::int64_t kTicksPerSecond = 10000000;  // FILETIME counts 100 ns
constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
const std::string kLongPathPrefix = "\\\\?\\";
const std::string kLongUncPrefix = "\\\\?\\UNC\\";

std::string KnownFolder(REFKNOWNFOLDERID id) {
  PWSTR path = nullptr;
  std::string folder;
  if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path) folder = Utf8FromWide(path);
  CoTaskMemFree(path);
  return folder;
}

std::string EnvOrEmpty(const wchar_t* name) {
  std::wstring value(256, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD length =
        GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) return {};
    if (length < value.size()) return Utf8FromWide(std::wstring_view(value.data(), length));
    value.resize(length);
  }
  return {};
}

std::optional<WIN32_FILE_ATTRIBUTE_DATA> Attributes(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (path.empty() ||
      !GetFileAttributesExW(WindowsLongPath(path).c_str(), GetFileExInfoStandard, &data))
    return std::nullopt;
  return data;
}

// The length of the part of `path` that names a drive or a network share and is never made:
// "C:\", "\\server\share\", with or without the long-path prefix; 0 for a relative path.
std::size_t RootLength(const std::string& path) {
  std::size_t start = 0;
  bool network = false;
  if (path.rfind(kLongUncPrefix, 0) == 0) {
    start = kLongUncPrefix.size();
    network = true;
  } else if (path.rfind(kLongPathPrefix, 0) == 0) {
    start = kLongPathPrefix.size();
  } else if (path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1])) {
    start = 2;
    network = true;
  }
  if (network) {
    // Server and share.
    std::size_t end = start;
    for (int names = 0; names < 2 && end < path.size(); ++names) {
      while (end < path.size() && !IsPathSeparator(path[end])) ++end;
      if (end < path.size()) ++end;
    }
    return end;
  }
  if (path.size() >= start + 2 && path[start + 1] == ':')
    return path.size() > start + 2 && IsPathSeparator(path[start + 2]) ? start + 3 : start + 2;
  return IsPathSeparator(path[0]) ? 1 : 0;  // the current drive's root
}

struct timespec FromFileTime(const FILETIME& time) {
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  struct timespec spec {};
  spec.tv_sec = static_cast<time_t>(static_cast<std::int64_t>(ticks / kTicksPerSecond) -
                                    kSecondsFrom1601To1970);
  spec.tv_nsec = static_cast<long>(ticks % kTicksPerSecond) * 100;
  return spec;
}

std::optional<FILETIME> ToFileTime(const struct timespec& spec) {
  const std::int64_t seconds = static_cast<std::int64_t>(spec.tv_sec) + kSecondsFrom1601To1970;
  if (seconds < 0) return std::nullopt;
  const std::uint64_t ticks = static_cast<std::uint64_t>(seconds) * kTicksPerSecond +
                              static_cast<std::uint64_t>(spec.tv_nsec / 100);
  return FILETIME{static_cast<DWORD>(ticks & 0xFFFFFFFFu), static_cast<DWORD>(ticks >> 32)};
}

}  // namespace

std::string HomeFolder() {
  std::string home = KnownFolder(FOLDERID_Profile);
  return home.empty() ? EnvOrEmpty(L"USERPROFILE") : home;
}

std::string AbsolutePathText(const std::string& path) {
  if (path.empty()) return path;
  const std::wstring wide = WideFromUtf8(path);
  std::wstring buffer(wide.size() + MAX_PATH, L'\0');
  for (int attempt = 0; attempt < 4; ++attempt) {
    const DWORD length =
        GetFullPathNameW(wide.c_str(), static_cast<DWORD>(buffer.size()), buffer.data(), nullptr);
    if (length == 0) return path;
    if (length < buffer.size()) {
      std::string whole = Utf8FromWide(std::wstring_view(buffer.data(), length));
      // GetFullPathNameW keeps a trailing separator; a path taken from the current folder or
      // drive loses it, as on POSIX ("docs\" and "docs" name one folder, stored one way).
      const std::size_t root = RootLength(path);
      const bool wholeAsTyped = root > 0 && IsPathSeparator(path[root - 1]);
      if (!wholeAsTyped)
        while (whole.size() > RootLength(whole) && IsPathSeparator(whole.back())) whole.pop_back();
      return whole;
    }
    buffer.resize(length + 1);
  }
  return path;
}

std::string LongPathName(const std::string& name) {
  // No Windows name holds "/", and a prefixed path takes none as a separator.
  std::string path = name;
  std::replace(path.begin(), path.end(), '/', '\\');
  if (WideFromUtf8(path).size() <= kLongPathLimit || path.rfind(kLongPathPrefix, 0) == 0)
    return path;
  // A network path keeps its server in the "UNC" form of the prefix.
  if (path.size() > 2 && path[0] == '\\' && path[1] == '\\') return kLongUncPrefix + path.substr(2);
  return kLongPathPrefix + path;
}

std::string UniversalName(const std::string& path) {
  const std::wstring wide = WideFromUtf8(path);
  std::vector<BYTE> buffer(1024);
  for (int attempt = 0; attempt < 2; ++attempt) {
    DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD result =
        WNetGetUniversalNameW(wide.c_str(), UNIVERSAL_NAME_INFO_LEVEL, buffer.data(), &size);
    if (result == NO_ERROR) {
      const auto* info = reinterpret_cast<const UNIVERSAL_NAME_INFOW*>(buffer.data());
      return info->lpUniversalName ? Utf8FromWide(info->lpUniversalName) : path;
    }
    if (result != ERROR_MORE_DATA) break;
    buffer.resize(size);
  }
  return path;
}

bool FileExists(const std::string& path) {
  const std::optional<WIN32_FILE_ATTRIBUTE_DATA> data = Attributes(path);
  return data && !(data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsDirectory(const std::string& path) {
  const std::optional<WIN32_FILE_ATTRIBUTE_DATA> data = Attributes(path);
  return data && (data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool ForceDirectoriesLong(const std::string& path) {
  if (path.empty()) return false;
  // Runs of separators name the same folder as one (after a network path's leading pair).
  const std::size_t lead =
      path.size() >= 2 && IsPathSeparator(path[0]) && IsPathSeparator(path[1]) ? 2 : 0;
  std::string p = path.substr(0, lead);
  for (std::size_t i = lead; i < path.size(); ++i) {
    const char c = IsPathSeparator(path[i]) ? kPathDelim : path[i];
    if (c != kPathDelim || p.size() <= lead || p.back() != kPathDelim) p.push_back(c);
  }
  const std::size_t root = RootLength(p);
  if (p.size() <= root) return IsDirectory(p);
  p = RemoveBackslash(p);
  if (IsDirectory(p)) return true;

  // From the end towards the start: the levels missing below the deepest existing one.
  std::vector<std::size_t> missingEnds;
  std::size_t end = p.size();
  for (;;) {
    missingEnds.push_back(end);
    const std::size_t slash = p.rfind(kPathDelim, end - 1);
    if (slash == std::string::npos || slash < root || slash == 0) break;
    if (IsDirectory(p.substr(0, slash))) break;
    end = slash;
  }
  for (auto it = missingEnds.rbegin(); it != missingEnds.rend(); ++it) {
    // A level made meanwhile by someone else counts as made.
    if (!CreateDirectoryW(WindowsLongPath(p.substr(0, *it)).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS)
      return false;
  }
  return IsDirectory(p);
}

std::int64_t FileSizeOf(const std::string& path) {
  const std::optional<WIN32_FILE_ATTRIBUTE_DATA> data = Attributes(path);
  if (!data) return -1;
  if (data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(data->nFileSizeHigh) << 32) |
                                   data->nFileSizeLow);
}

DayNumber FileTimeStamp(const std::string& path) {
  const std::optional<WIN32_FILE_ATTRIBUTE_DATA> data = Attributes(path);
  return data ? FileTimeToDayNumber(FromFileTime(data->ftLastWriteTime)) : 0;
}

bool SetFileTimeStamp(const std::string& path, DayNumber value) {
  const std::optional<struct timespec> spec = DayNumberToFileTime(value);
  const std::optional<FILETIME> modified = spec ? ToFileTime(*spec) : std::nullopt;
  if (path.empty() || !modified) return false;
  // Only the attributes are written, so a read-only file takes its time as on Linux; other
  // writers are kept out meanwhile.
  const UniqueHandle file(CreateFileW(WindowsLongPath(path).c_str(), FILE_WRITE_ATTRIBUTES,
                                      FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return file.valid() && SetFileTime(file.get(), nullptr, nullptr, &*modified);
}

bool DiskFreeSpace(const std::string& path, std::int64_t& available, std::int64_t& total) {
  ULARGE_INTEGER free{}, size{};
  if (path.empty() ||
      !GetDiskFreeSpaceExW(WindowsLongPath(AddBackslash(path)).c_str(), &free, &size, nullptr))
    return false;
  available = static_cast<std::int64_t>(free.QuadPart);
  total = static_cast<std::int64_t>(size.QuadPart);
  return true;
}

std::string TempFileName() {
  wchar_t folder[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  if (length == 0 || length > MAX_PATH) return {};
  std::random_device random;
  for (int attempt = 0; attempt < 100; ++attempt) {
    wchar_t name[16] = {};
    swprintf(name, 16, L"~%08x.tmp", static_cast<unsigned>(random()));
    const std::wstring path = std::wstring(folder, length) + name;
    // CREATE_NEW: never a file someone else made under this name.
    const UniqueHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.valid()) return Utf8FromWide(path);
    if (GetLastError() != ERROR_FILE_EXISTS) return {};
  }
  return {};
}

std::string DataHomeFolder(bool perUser) {
  if (!perUser) return KnownFolder(FOLDERID_ProgramData);
  std::string folder = KnownFolder(FOLDERID_RoamingAppData);
  return folder.empty() ? KnownFolder(FOLDERID_Documents) : folder;
}

std::string ExecutablePath() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (length == 0) return {};
    if (length < buffer.size()) return Utf8FromWide(std::wstring_view(buffer.data(), length));
    if (buffer.size() > 32768) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace vw
