// The file-system layer on Windows. Descriptors are C runtime descriptors over NT handles
// (_open_osfhandle), so the int-based callers stay as they are; errors come back as errno.
//
// Every open goes through NtCreateFile. Below an open folder the name is opened relative to the
// folder's handle (OBJECT_ATTRIBUTES.RootDirectory), one name at a time, with
// FILE_OPEN_REPARSE_POINT where the POSIX side says O_NOFOLLOW: a symbolic link or junction
// then opens as itself and is told by its attributes, so nothing below a held folder is ever
// reached through one. By-path opens take the NT form of the full path ("\??\C:\...",
// "\??\UNC\server\share\..."), which has no MAX_PATH limit; the few Win32 calls that take a
// path get the "\\?\" form when the path is long.
//
// Wine follows the host's symbolic links below the NT layer: a handle opened "as itself" on one
// is its target's, and deleting or renaming it acts on the target. Under wine the layer
// therefore also compares each such handle's final path with the folder's and refuses, or
// reports as a link, what was reached through a host link.
#include <windows.h>
#include <winioctl.h>
#include <winternl.h>

#include <fcntl.h>
#include <io.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/file_system.h"
#include "platform/wide_text.h"
#include "platform/windows_errors.h"

namespace vw::fs {

using platform::FailWithLastError;
using platform::FailWithNtStatus;
using platform::Utf8FromWide;
using platform::WideFromUtf8;

namespace {

// Information classes and flags winternl.h leaves out.
constexpr auto kFileRenameInformation = static_cast<FILE_INFORMATION_CLASS>(10);
constexpr auto kFileDispositionInformation = static_cast<FILE_INFORMATION_CLASS>(13);
constexpr auto kFileDispositionInformationEx = static_cast<FILE_INFORMATION_CLASS>(64);
constexpr ULONG kDispositionDelete = 0x1;
constexpr ULONG kDispositionPosixSemantics = 0x2;
constexpr ULONG kDispositionIgnoreReadOnly = 0x10;
constexpr ULONG kOpenForBackupIntent = 0x00004000;  // FILE_OPEN_FOR_BACKUP_INTENT
constexpr ULONG kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

constexpr ACCESS_MASK kFolderAccess =
    FILE_LIST_DIRECTORY | FILE_TRAVERSE | FILE_READ_ATTRIBUTES | SYNCHRONIZE;
constexpr ACCESS_MASK kStatAccess = FILE_READ_ATTRIBUTES | SYNCHRONIZE;

class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  ~UniqueHandle() { reset(); }
  UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.handle_, nullptr));
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  HANDLE get() const { return handle_; }
  HANDLE release() { return std::exchange(handle_, nullptr); }
  void reset(HANDLE handle = nullptr) {
    if (handle_ && handle_ != INVALID_HANDLE_VALUE) ::CloseHandle(handle_);
    handle_ = handle;
  }

 private:
  HANDLE handle_ = nullptr;
};

bool UnderWine() {
  static const bool wine =
      ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
  return wine;
}

HANDLE HandleOf(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  if (handle == INVALID_HANDLE_VALUE || handle == nullptr) errno = EBADF;
  return handle == INVALID_HANDLE_VALUE ? nullptr : handle;
}

// A C runtime descriptor that owns `handle` (closed on failure too).
int DescriptorFor(UniqueHandle handle, int flags) {
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle.get()), flags | _O_BINARY);
  if (fd < 0) {
    errno = EMFILE;
    return -1;
  }
  handle.release();
  return fd;
}

bool IsSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// The full Win32 form of `path` (separators made backslashes, "." and ".." resolved, made
// absolute from the current folder); paths already in the "\\?\" form stay as they are.
bool FullPath(const std::string& path, std::wstring& full) {
  std::wstring wide;
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  if (!WideFromUtf8(path, wide) || wide.find(L'\0') != std::wstring::npos) {
    errno = EILSEQ;
    return false;
  }
  if (wide.rfind(L"\\\\?\\", 0) == 0) {
    full = std::move(wide);
    return true;
  }
  for (wchar_t& c : wide)
    if (c == L'/') c = L'\\';
  DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return FailWithLastError(), false;
  full.assign(size, L'\0');
  size = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (size == 0 || size >= full.size()) return FailWithLastError(), false;
  full.resize(size);
  return true;
}

// The path for a Win32 call: "\\?\" (or "\\?\UNC\") before a path that MAX_PATH would cut.
bool Win32Path(const std::string& path, std::wstring& out) {
  std::wstring full;
  if (!FullPath(path, full)) return false;
  // 248: the longest folder CreateDirectoryW takes without the prefix.
  if (full.size() < 248 || full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0) {
    out = std::move(full);
  } else if (full.rfind(L"\\\\", 0) == 0) {
    out = L"\\\\?\\UNC\\" + full.substr(2);
  } else {
    out = L"\\\\?\\" + full;
  }
  return true;
}

// The NT form of a path: "\??\C:\...", "\??\UNC\server\share\...".
bool NtPath(const std::string& path, std::wstring& out) {
  std::wstring full;
  if (!FullPath(path, full)) return false;
  if (full.rfind(L"\\\\?\\", 0) == 0 || full.rfind(L"\\\\.\\", 0) == 0)
    out = L"\\??\\" + full.substr(4);
  else if (full.rfind(L"\\\\", 0) == 0)
    out = L"\\??\\UNC\\" + full.substr(2);
  else
    out = L"\\??\\" + full;
  return true;
}

NTSTATUS NtOpen(HANDLE root, const std::wstring& name, ACCESS_MASK access, ULONG disposition,
                ULONG options, ULONG attributes, UniqueHandle& out) {
  if (name.size() * sizeof(wchar_t) > 0xFFFE) return static_cast<NTSTATUS>(0xC0000106);
  UNICODE_STRING text;
  text.Buffer = const_cast<wchar_t*>(name.c_str());
  text.Length = text.MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t));
  OBJECT_ATTRIBUTES object;
  InitializeObjectAttributes(&object, &text, OBJ_CASE_INSENSITIVE, root, nullptr);
  IO_STATUS_BLOCK io{};
  HANDLE handle = nullptr;
  const NTSTATUS status = ::NtCreateFile(
      &handle, access | SYNCHRONIZE, &object, &io, nullptr, attributes, kShareAll, disposition,
      options | FILE_SYNCHRONOUS_IO_NONALERT | kOpenForBackupIntent, nullptr, 0);
  if (NT_SUCCESS(status)) out.reset(handle);
  return status;
}

// The path of an open handle below its volume ("\\users\\x"), and the volume's serial number.
bool NameOnVolume(HANDLE handle, std::wstring& name, DWORD& serial) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!::GetFileInformationByHandle(handle, &info)) return false;
  serial = info.dwVolumeSerialNumber;
  std::vector<unsigned char> buffer(sizeof(FILE_NAME_INFO) + MAX_PATH * sizeof(wchar_t));
  for (;;) {
    if (::GetFileInformationByHandleEx(handle, FileNameInfo, buffer.data(),
                                       static_cast<DWORD>(buffer.size()))) {
      const auto* info_name = reinterpret_cast<const FILE_NAME_INFO*>(buffer.data());
      name.assign(info_name->FileName, info_name->FileNameLength / sizeof(wchar_t));
      return true;
    }
    if (::GetLastError() != ERROR_MORE_DATA || buffer.size() > 0x20000) return false;
    buffer.resize(buffer.size() * 4);
  }
}

// The path Windows gives an open handle, in the Win32 form ("\\?\C:\..."). Wine gives none for
// a path beyond MAX_PATH: there the drive with the handle's volume serial number is put before
// the handle's path on its volume.
bool FinalPath(HANDLE handle, std::wstring& path) {
  path.assign(MAX_PATH, L'\0');
  for (;;) {
    const DWORD size =
        ::GetFinalPathNameByHandleW(handle, path.data(), static_cast<DWORD>(path.size()),
                                    FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
    if (size == 0) break;
    if (size < path.size()) {
      path.resize(size);
      return true;
    }
    path.assign(size, L'\0');
  }
  std::wstring name;
  DWORD serial = 0;
  if (!UnderWine() || !NameOnVolume(handle, name, serial)) return false;
  const DWORD drives = ::GetLogicalDrives();
  for (wchar_t letter = L'A'; letter <= L'Z'; ++letter) {
    if (!(drives & (1u << (letter - L'A')))) continue;
    const wchar_t root[] = {letter, L':', L'\\', 0};
    DWORD drive_serial = 0;
    if (::GetVolumeInformationW(root, nullptr, 0, &drive_serial, nullptr, nullptr, nullptr, 0) &&
        drive_serial == serial) {
      path = std::wstring(L"\\\\?\\") + letter + L':' + name;
      return true;
    }
  }
  return false;
}

// The path as the user writes it: without "\\?\", "\\?\UNC\" back to "\\".
std::wstring PlainPath(std::wstring path) {
  if (path.rfind(L"\\\\?\\UNC\\", 0) == 0) return L"\\\\" + path.substr(8);
  if (path.rfind(L"\\\\?\\", 0) == 0) return path.substr(4);
  return path;
}

// Under wine: whether `child`, opened as `name` of `folder`, was reached through a host link.
// Fails closed: a handle whose path cannot be told counts as reached through one.
bool ReachedThroughHostLink(HANDLE folder, HANDLE child, const std::wstring& name) {
  if (!UnderWine() || !folder) return false;
  std::wstring parent_path;
  std::wstring child_path;
  DWORD parent_volume = 0;
  DWORD child_volume = 0;
  if (!NameOnVolume(folder, parent_path, parent_volume) ||
      !NameOnVolume(child, child_path, child_volume) || parent_volume != child_volume)
    return true;
  if (parent_path.empty() || parent_path.back() != L'\\') parent_path += L'\\';
  parent_path += name;
  return ::CompareStringOrdinal(parent_path.c_str(), static_cast<int>(parent_path.size()),
                                child_path.c_str(), static_cast<int>(child_path.size()),
                                TRUE) != CSTR_EQUAL;
}

struct EntryFacts {
  DWORD attributes = 0;
  bool link = false;       // a symbolic link, junction or other name surrogate, opened as itself
  bool host_link = false;  // under wine: reached through a host link (the handle is the target's)
};

bool IsNameSurrogate(DWORD attributes, DWORD tag) {
  // Tag 0 with the attribute: wine's report of a host link to a folder.
  return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) &&
         (tag == 0 || IsReparseTagNameSurrogate(tag));
}

struct OpenRequest {
  ACCESS_MASK access = kStatAccess;
  ULONG disposition = FILE_OPEN;
  ULONG options = 0;
  ULONG attributes = FILE_ATTRIBUTE_NORMAL;
  bool follow = false;
};

std::vector<std::wstring> SplitNames(const std::wstring& relative) {
  std::vector<std::wstring> names;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= relative.size(); ++i) {
    if (i == relative.size() || IsSeparator(relative[i])) {
      if (i > start) names.push_back(relative.substr(start, i - start));
      start = i + 1;
    }
  }
  return names;
}

int OpenUnder(HANDLE root, const std::wstring& name, const OpenRequest& request, UniqueHandle& out,
              EntryFacts* facts);

// Whether the NT path (without a closing backslash) names a volume: "\??\C:",
// "\??\UNC\server\share", "\??\Volume{...}".
bool IsVolume(const std::wstring& nt) {
  std::size_t names = 0;
  for (std::size_t i = 4; i < nt.size(); ++i) names += nt[i] == L'\\';
  const bool unc = nt.rfind(L"\\??\\UNC\\", 0) == 0;
  return names <= (unc ? 2u : 0u);
}

// The folder that holds the last name of `where` (below `parent`, or a path for
// kWorkingFolder), and that last name. Folders on the way below an open folder are opened one
// by one without following a link; a path's own folders are followed, as a path is.
int ReachParent(int parent, const std::string& where, UniqueHandle& holder, HANDLE& root,
                std::wstring& last) {
  if (parent == kWorkingFolder) {
    std::wstring full;
    if (!NtPath(where, full)) return -1;
    while (full.size() > 4 && full.back() == L'\\') full.pop_back();
    if (IsVolume(full)) {
      // "\??\C:\", "\??\UNC\server\share\": no last name; the volume itself is opened.
      root = nullptr;
      last = full + L'\\';
      return 0;
    }
    const std::size_t cut = full.find_last_of(L'\\');
    const NTSTATUS status = NtOpen(nullptr, full.substr(0, cut + 1), kFolderAccess, FILE_OPEN,
                                   FILE_DIRECTORY_FILE, 0, holder);
    if (!NT_SUCCESS(status)) return FailWithNtStatus(status);
    root = holder.get();
    last = full.substr(cut + 1);
    return 0;
  }
  root = HandleOf(parent);
  if (!root) return -1;
  std::wstring wide;
  if (!WideFromUtf8(where, wide) || wide.find(L'\0') != std::wstring::npos) {
    errno = EILSEQ;
    return -1;
  }
  std::vector<std::wstring> names = SplitNames(wide);
  if (names.empty()) {
    last.clear();  // the folder itself
    return 0;
  }
  for (std::size_t i = 0; i + 1 < names.size(); ++i) {
    UniqueHandle next;
    OpenRequest folder;
    folder.access = kFolderAccess;
    folder.options = FILE_DIRECTORY_FILE;
    EntryFacts facts;
    if (OpenUnder(root, names[i], folder, next, &facts) != 0) return -1;
    if (facts.link || facts.host_link) {
      errno = ENOTDIR;
      return -1;
    }
    holder = std::move(next);
    root = holder.get();
  }
  last = names.back();
  return 0;
}

// The failure of opening `name` (a path with several names) below `root`. Windows says "path
// not found" where a file stands in for a folder on the way; POSIX says ENOTDIR there, and the
// callers tell a missing entry from a file in the way by it.
int FailOnPath(NTSTATUS status, HANDLE root, const std::wstring& name) {
  if (static_cast<ULONG>(status) != 0xC000003A) return FailWithNtStatus(status);
  for (std::size_t cut = name.find_last_of(L'\\'); cut != std::wstring::npos && cut > 0;
       cut = name.find_last_of(L'\\', cut - 1)) {
    UniqueHandle on_the_way;
    const NTSTATUS found =
        NtOpen(root, name.substr(0, cut), FILE_READ_ATTRIBUTES, FILE_OPEN, 0, 0, on_the_way);
    if (!NT_SUCCESS(found)) continue;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    const bool folder =
        ::GetFileInformationByHandleEx(on_the_way.get(), FileAttributeTagInfo, &tag, sizeof tag) &&
        (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    errno = folder ? ENOENT : ENOTDIR;
    return -1;
  }
  return FailWithNtStatus(status);
}

bool SameFile(HANDLE a, HANDLE b) {
  BY_HANDLE_FILE_INFORMATION x;
  BY_HANDLE_FILE_INFORMATION y;
  return ::GetFileInformationByHandle(a, &x) && ::GetFileInformationByHandle(b, &y) &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

// Opens the single name `name` of `root` (or, with no root, the NT path `name`).
int OpenUnder(HANDLE root, const std::wstring& name, const OpenRequest& request, UniqueHandle& out,
              EntryFacts* facts) {
  if (name == L"." || name == L"..") {
    errno = EINVAL;
    return -1;
  }
  const ULONG options = request.options | (request.follow ? 0 : FILE_OPEN_REPARSE_POINT);
  UniqueHandle handle;
  NTSTATUS status = NtOpen(root, name, request.access | FILE_READ_ATTRIBUTES, request.disposition,
                           options, request.attributes, handle);
  if (!NT_SUCCESS(status)) return FailOnPath(status, root, name);
  EntryFacts found;
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (!::GetFileInformationByHandleEx(handle.get(), FileAttributeTagInfo, &tag, sizeof tag))
    return FailWithLastError();
  found.attributes = tag.FileAttributes;
  if (!request.follow && request.disposition != FILE_CREATE) {
    if (IsNameSurrogate(tag.FileAttributes, tag.ReparseTag)) {
      found.link = true;
    } else if (tag.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
      // Not a link (deduplicated, cloud or other filter data): opened through its filter, and
      // held to the same file.
      UniqueHandle through;
      status = NtOpen(root, name, request.access | FILE_READ_ATTRIBUTES, request.disposition,
                      request.options, request.attributes, through);
      if (!NT_SUCCESS(status)) return FailWithNtStatus(status);
      if (!SameFile(handle.get(), through.get())) {
        errno = ELOOP;
        return -1;
      }
      handle = std::move(through);
    } else if (!name.empty() && ReachedThroughHostLink(root, handle.get(), name)) {
      found.host_link = true;
    }
  }
  if (facts) *facts = found;
  out = std::move(handle);
  return 0;
}

// Opens `where` below `parent` (kWorkingFolder: a path).
int OpenAt(int parent, const std::string& where, const OpenRequest& request, UniqueHandle& out,
           EntryFacts* facts = nullptr) {
  UniqueHandle holder;
  HANDLE root = nullptr;
  std::wstring last;
  if (request.follow) {
    if (parent == kWorkingFolder) {
      if (!NtPath(where, last)) return -1;
    } else {
      root = HandleOf(parent);
      if (!root) return -1;
      if (!WideFromUtf8(where, last)) {
        errno = EILSEQ;
        return -1;
      }
      for (wchar_t& c : last)
        if (c == L'/') c = L'\\';
      if (last == L".") last.clear();
    }
  } else if (ReachParent(parent, where, holder, root, last) != 0) {
    return -1;
  }
  return OpenUnder(root, last, request, out, facts);
}

// A handle of the same file or folder with `access` (for a change the first handle may lack).
int Reopen(HANDLE handle, ACCESS_MASK access, UniqueHandle& out) {
  const NTSTATUS status = NtOpen(handle, L"", access | FILE_READ_ATTRIBUTES, FILE_OPEN,
                                 FILE_OPEN_REPARSE_POINT, 0, out);
  return NT_SUCCESS(status) ? 0 : FailWithNtStatus(status);
}

// Runs `change` on `handle`, or on a handle reopened with FILE_WRITE_ATTRIBUTES when the first
// was opened without.
template <typename Change>
int WithAttributeAccess(HANDLE handle, Change change) {
  if (change(handle)) return 0;
  if (::GetLastError() != ERROR_ACCESS_DENIED) return FailWithLastError();
  UniqueHandle writable;
  if (Reopen(handle, FILE_WRITE_ATTRIBUTES, writable) != 0) return -1;
  return change(writable.get()) ? 0 : FailWithLastError();
}

constexpr std::int64_t kUnixEpochInFileTime = 116444736000000000LL;  // 1970 in 100 ns since 1601

struct timespec TimeFromFileTime(std::int64_t ticks) {
  const std::int64_t since = ticks - kUnixEpochInFileTime;
  std::int64_t seconds = since / 10000000;
  std::int64_t rest = since % 10000000;
  if (rest < 0) {
    rest += 10000000;
    --seconds;
  }
  struct timespec time {};
  time.tv_sec = static_cast<time_t>(seconds);
  time.tv_nsec = static_cast<long>(rest * 100);
  return time;
}

std::int64_t FileTimeFromTime(const struct timespec& time) {
  return kUnixEpochInFileTime + static_cast<std::int64_t>(time.tv_sec) * 10000000 +
         time.tv_nsec / 100;
}

int FillStat(HANDLE handle, const EntryFacts* facts, FileStat* st) {
  *st = FileStat{};
  BY_HANDLE_FILE_INFORMATION info;
  FILE_BASIC_INFO basic;
  if (!::GetFileInformationByHandle(handle, &info) ||
      !::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic)) {
    // Asked only here: under wine GetFileType sets a file's last access time.
    switch (::GetFileType(handle)) {
      case FILE_TYPE_CHAR:
        st->st_mode = S_IFCHR | 0666;
        st->st_nlink = 1;
        return 0;
      case FILE_TYPE_PIPE:
        st->st_mode = S_IFIFO | 0600;
        st->st_nlink = 1;
        return 0;
      default:
        return FailWithLastError();
    }
  }
  const DWORD attributes = info.dwFileAttributes;
  st->st_dev = info.dwVolumeSerialNumber;
  st->st_ino = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
  st->st_nlink = info.nNumberOfLinks;
  st->st_size =
      static_cast<std::int64_t>((std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
  st->st_atim = TimeFromFileTime(basic.LastAccessTime.QuadPart);
  st->st_mtim = TimeFromFileTime(basic.LastWriteTime.QuadPart);
  st->st_ctim = TimeFromFileTime(basic.ChangeTime.QuadPart);
  const bool link = facts && (facts->link || facts->host_link);
  if (link) {
    st->st_mode = S_IFLNK | 0777;
  } else if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
    // A folder's read-only attribute marks a customised folder, not one closed to writing.
    st->st_mode = S_IFDIR | 0755;
  } else {
    st->st_mode = S_IFREG | ((attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0644);
  }
  st->st_blocks = (st->st_size + 511) / 512;
  if (attributes & (FILE_ATTRIBUTE_SPARSE_FILE | FILE_ATTRIBUTE_COMPRESSED)) {
    FILE_STANDARD_INFO standard;
    if (::GetFileInformationByHandleEx(handle, FileStandardInfo, &standard, sizeof standard))
      st->st_blocks = (standard.AllocationSize.QuadPart + 511) / 512;
  }
  return 0;
}

int StatWith(int parent, const std::string& name, bool follow, FileStat* st) {
  OpenRequest request;
  request.follow = follow;
  UniqueHandle handle;
  EntryFacts facts;
  if (OpenAt(parent, name, request, handle, &facts) != 0) return -1;
  return FillStat(handle.get(), &facts, st);
}

// Marks an open entry for deletion. A read-only file loses the attribute first (a POSIX
// system removes it all the same); it gets it back when the deletion fails.
int Dispose(HANDLE handle, DWORD attributes) {
  IO_STATUS_BLOCK io{};
  ULONG flags = kDispositionDelete | kDispositionPosixSemantics | kDispositionIgnoreReadOnly;
  NTSTATUS status =
      ::NtSetInformationFile(handle, &io, &flags, sizeof flags, kFileDispositionInformationEx);
  if (NT_SUCCESS(status)) return 0;
  const auto code = static_cast<ULONG>(status);
  const bool ex_unknown = code == 0xC0000002 || code == 0xC0000003 || code == 0xC000000D ||
                          code == 0xC00000BB;  // not implemented, class, parameter, supported
  if (!ex_unknown) return FailWithNtStatus(status);
  BOOLEAN yes = TRUE;
  status = ::NtSetInformationFile(handle, &io, &yes, sizeof yes, kFileDispositionInformation);
  if (NT_SUCCESS(status)) return 0;
  const bool read_only = (attributes & FILE_ATTRIBUTE_READONLY) &&
                         (static_cast<ULONG>(status) == 0xC0000121 ||  // STATUS_CANNOT_DELETE
                          static_cast<ULONG>(status) == 0xC0000022);   // STATUS_ACCESS_DENIED
  if (!read_only) return FailWithNtStatus(status);
  FILE_BASIC_INFO basic{};
  basic.FileAttributes = (attributes & ~FILE_ATTRIBUTE_READONLY)
                             ? attributes & ~FILE_ATTRIBUTE_READONLY
                             : FILE_ATTRIBUTE_NORMAL;
  if (!::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic))
    return FailWithNtStatus(status);
  status = ::NtSetInformationFile(handle, &io, &yes, sizeof yes, kFileDispositionInformation);
  if (NT_SUCCESS(status)) return 0;
  basic.FileAttributes = attributes;
  (void)::SetFileInformationByHandle(handle, FileBasicInfo, &basic, sizeof basic);
  return FailWithNtStatus(status);
}

// Removes `name` of `parent`: a folder (`folder`) or anything else.
int RemoveEntry(int parent, const std::string& name, bool folder) {
  OpenRequest request;
  request.access = DELETE | FILE_WRITE_ATTRIBUTES;
  request.options = folder ? FILE_DIRECTORY_FILE : 0;
  UniqueHandle handle;
  EntryFacts facts;
  if (OpenAt(parent, name, request, handle, &facts) != 0) {
    if (errno != EACCES) return -1;
    request.access = DELETE;  // without the right to clear a read-only attribute
    if (OpenAt(parent, name, request, handle, &facts) != 0) return -1;
  }
  if (facts.host_link) {
    // Under wine the handle is the host link's target: deleting it would delete the target.
    errno = EPERM;
    return -1;
  }
  const bool is_folder = (facts.attributes & FILE_ATTRIBUTE_DIRECTORY) && !facts.link;
  if (folder && facts.link) {
    errno = ENOTDIR;
    return -1;
  }
  if (!folder && is_folder) {
    errno = EISDIR;
    return -1;
  }
  return Dispose(handle.get(), facts.attributes);
}

int SetAttributesOf(HANDLE handle, FileMode mode) {
  FILE_BASIC_INFO basic;
  if (!::GetFileInformationByHandleEx(handle, FileBasicInfo, &basic, sizeof basic))
    return FailWithLastError();
  if (basic.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) return 0;
  DWORD wanted = (mode & 0200) ? basic.FileAttributes & ~FILE_ATTRIBUTE_READONLY
                               : basic.FileAttributes | FILE_ATTRIBUTE_READONLY;
  if (wanted == basic.FileAttributes) return 0;
  FILE_BASIC_INFO change{};
  change.FileAttributes = wanted != 0 ? wanted : FILE_ATTRIBUTE_NORMAL;
  return WithAttributeAccess(handle, [&](HANDLE h) {
    return ::SetFileInformationByHandle(h, FileBasicInfo, &change, sizeof change) != FALSE;
  });
}

// A name of six random letters and digits in place of the pattern's "XXXXXX".
bool FillTemplate(std::string& pattern) {
  constexpr std::string_view kSuffix = "XXXXXX";
  if (pattern.size() < kSuffix.size() ||
      pattern.compare(pattern.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) {
    errno = EINVAL;
    return false;
  }
  static constexpr char kLetters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937_64 random{std::random_device{}() ^
                                      (std::uint64_t{::GetCurrentProcessId()} << 32) ^
                                      static_cast<std::uint64_t>(::GetTickCount64())};
  for (std::size_t i = pattern.size() - kSuffix.size(); i < pattern.size(); ++i)
    pattern[i] = kLetters[random() % (sizeof kLetters - 1)];
  return true;
}

constexpr int kTempAttempts = 100;

int MakeTempFileIn(std::string& pattern, ULONG extra_options, ACCESS_MASK extra_access) {
  const std::string original = pattern;
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    pattern = original;
    if (!FillTemplate(pattern)) return -1;
    OpenRequest request;
    request.access = FILE_GENERIC_READ | FILE_GENERIC_WRITE | extra_access;
    request.disposition = FILE_CREATE;
    request.options = FILE_NON_DIRECTORY_FILE | extra_options;
    UniqueHandle handle;
    if (OpenAt(kWorkingFolder, pattern, request, handle) == 0)
      return DescriptorFor(std::move(handle), 0);
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// The file's size, for the sparse-range questions.
bool SizeOf(HANDLE handle, std::int64_t& size) {
  LARGE_INTEGER value;
  if (!::GetFileSizeEx(handle, &value)) return FailWithLastError(), false;
  size = value.QuadPart;
  return true;
}

}  // namespace

// ---- Descriptors and their data -------------------------------------------------------------

int Close(int fd) {
  return ::_close(fd);
}

int Duplicate(int fd) {
  HANDLE handle = HandleOf(fd);
  if (!handle) return -1;
  HANDLE copy = nullptr;
  if (!::DuplicateHandle(::GetCurrentProcess(), handle, ::GetCurrentProcess(), &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS))
    return FailWithLastError();
  return DescriptorFor(UniqueHandle(copy), 0);
}

namespace {

DWORD ClampedSize(std::size_t size) {
  return static_cast<DWORD>(size > (1u << 30) ? (1u << 30) : size);
}

}  // namespace

ssize_t Read(int fd, void* data, std::size_t size) {
  HANDLE handle = HandleOf(fd);
  if (!handle) return -1;
  DWORD done = 0;
  if (!::ReadFile(handle, data, ClampedSize(size), &done, nullptr)) {
    const DWORD error = ::GetLastError();
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
    return FailWithLastError();
  }
  return static_cast<ssize_t>(done);
}

ssize_t Write(int fd, const void* data, std::size_t size) {
  HANDLE handle = HandleOf(fd);
  if (!handle) return -1;
  DWORD done = 0;
  if (!::WriteFile(handle, data, ClampedSize(size), &done, nullptr)) return FailWithLastError();
  return static_cast<ssize_t>(done);
}

namespace {

// One read or write at `offset`; a synchronous handle's offset moves with it, so it is put back.
template <typename Transfer>
ssize_t AtOffset(int fd, std::int64_t offset, Transfer transfer) {
  HANDLE handle = HandleOf(fd);
  if (!handle) return -1;
  if (offset < 0) {
    errno = EINVAL;
    return -1;
  }
  LARGE_INTEGER zero{};
  LARGE_INTEGER current;
  if (!::SetFilePointerEx(handle, zero, &current, FILE_CURRENT)) return FailWithLastError();
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  DWORD done = 0;
  const BOOL ok = transfer(handle, &at, &done);
  const DWORD error = ::GetLastError();
  ::SetFilePointerEx(handle, current, nullptr, FILE_BEGIN);
  if (!ok) {
    if (error == ERROR_HANDLE_EOF) return 0;
    errno = platform::ErrnoFromWin32(error);
    return -1;
  }
  return static_cast<ssize_t>(done);
}

}  // namespace

ssize_t ReadAt(int fd, void* data, std::size_t size, std::int64_t offset) {
  return AtOffset(fd, offset, [&](HANDLE handle, OVERLAPPED* at, DWORD* done) {
    return ::ReadFile(handle, data, ClampedSize(size), done, at);
  });
}

ssize_t WriteAt(int fd, const void* data, std::size_t size, std::int64_t offset) {
  return AtOffset(fd, offset, [&](HANDLE handle, OVERLAPPED* at, DWORD* done) {
    return ::WriteFile(handle, data, ClampedSize(size), done, at);
  });
}

std::int64_t Seek(int fd, std::int64_t offset) {
  HANDLE handle = HandleOf(fd);
  if (!handle) return -1;
  LARGE_INTEGER to;
  to.QuadPart = offset;
  LARGE_INTEGER now;
  if (!::SetFilePointerEx(handle, to, &now, FILE_BEGIN)) return FailWithLastError();
  return now.QuadPart;
}

// Sparse ranges are not asked of the file system: the whole file counts as data, which the
// header allows and which copies every byte.
std::int64_t SeekData(int fd, std::int64_t offset) {
  HANDLE handle = HandleOf(fd);
  std::int64_t size = 0;
  if (!handle || !SizeOf(handle, size)) return -1;
  if (offset < 0 || offset >= size) {
    errno = ENXIO;
    return -1;
  }
  return Seek(fd, offset);
}

std::int64_t SeekHole(int fd, std::int64_t offset) {
  HANDLE handle = HandleOf(fd);
  std::int64_t size = 0;
  if (!handle || !SizeOf(handle, size)) return -1;
  if (offset < 0 || offset > size) {
    errno = ENXIO;
    return -1;
  }
  return Seek(fd, size);
}

ssize_t CopyFileData(int in, int out, std::size_t count) {
  (void)in, (void)out, (void)count;
  errno = ENOSYS;  // the caller copies with Read and Write
  return -1;
}

int Sync(int fd) {
  HANDLE handle = HandleOf(fd);
  if (!handle) return -1;
  if (::FlushFileBuffers(handle)) return 0;
  // A folder cannot be flushed on Windows; its entries are in the volume's journal already.
  FILE_ATTRIBUTE_TAG_INFO tag{};
  if (::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &tag, sizeof tag) &&
      (tag.FileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return 0;
  return FailWithLastError();
}

int Truncate(int fd, std::int64_t size) {
  HANDLE handle = HandleOf(fd);
  if (!handle) return -1;
  FILE_END_OF_FILE_INFO end;
  end.EndOfFile.QuadPart = size;
  if (!::SetFileInformationByHandle(handle, FileEndOfFileInfo, &end, sizeof end))
    return FailWithLastError();
  return 0;
}

int LockFile(int fd) {
  HANDLE handle = HandleOf(fd);
  if (!handle) return -1;
  OVERLAPPED whole{};
  if (::LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD,
                   MAXDWORD, &whole))
    return 0;
  const DWORD error = ::GetLastError();
  if (error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING) {
    errno = EWOULDBLOCK;
    return -1;
  }
  return FailWithLastError();
}

// ---- Opening ---------------------------------------------------------------------------------

namespace {

int OpenFolderHandle(int parent, const std::string& name, bool follow) {
  OpenRequest request;
  request.access = kFolderAccess;
  request.options = FILE_DIRECTORY_FILE;
  request.follow = follow;
  UniqueHandle handle;
  EntryFacts facts;
  if (OpenAt(parent, name, request, handle, &facts) != 0) return -1;
  if (facts.link || facts.host_link) {
    errno = ENOTDIR;
    return -1;
  }
  return DescriptorFor(std::move(handle), _O_RDONLY);
}

int OpenForReading(int parent, const std::string& name, bool follow) {
  OpenRequest request;
  request.access = FILE_GENERIC_READ;
  request.follow = follow;
  UniqueHandle handle;
  EntryFacts facts;
  if (OpenAt(parent, name, request, handle, &facts) != 0) return -1;
  if (facts.link || facts.host_link) {
    errno = ELOOP;
    return -1;
  }
  return DescriptorFor(std::move(handle), _O_RDONLY);
}

int CreateNew(int parent, const std::string& name, FileMode mode, ACCESS_MASK access) {
  OpenRequest request;
  request.access = access;
  request.disposition = FILE_CREATE;
  request.options = FILE_NON_DIRECTORY_FILE;
  request.attributes = (mode & 0200) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  UniqueHandle handle;
  if (OpenAt(parent, name, request, handle) != 0) return -1;
  return DescriptorFor(std::move(handle), 0);
}

}  // namespace

int OpenFolder(const std::string& path) {
  return OpenFolderHandle(kWorkingFolder, path, true);
}

int OpenFolderAt(int parent, const std::string& name) {
  return OpenFolderHandle(parent, name, false);
}

int OpenFolderFollowingAt(int parent, const std::string& relative) {
  return OpenFolderHandle(parent, relative, true);
}

int OpenFolderForListing(int folder) {
  HANDLE handle = HandleOf(folder);
  if (!handle) return -1;
  UniqueHandle listing;
  // Writing attributes too where allowed (SetMode, SetTimes of the folder).
  if (Reopen(handle, kFolderAccess | FILE_WRITE_ATTRIBUTES, listing) != 0 &&
      Reopen(handle, kFolderAccess, listing) != 0)
    return -1;
  return DescriptorFor(std::move(listing), _O_RDONLY);
}

int OpenPathForReading(const std::string& path) {
  return OpenForReading(kWorkingFolder, path, true);
}

int OpenPathForReadingAt(int parent, const std::string& relative) {
  return OpenForReading(parent, relative, true);
}

int OpenFileForReadingAt(int parent, const std::string& name) {
  return OpenForReading(parent, name, false);
}

int CreateNewFileAt(int parent, const std::string& name, FileMode mode) {
  return CreateNew(parent, name, mode, FILE_GENERIC_WRITE | FILE_READ_ATTRIBUTES);
}

int CreateNewFile(const std::string& path, FileMode mode) {
  return CreateNew(kWorkingFolder, path, mode, FILE_GENERIC_READ | FILE_GENERIC_WRITE);
}

int OpenFileForAppending(const std::string& path) {
  OpenRequest request;
  // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end, atomically.
  request.access = FILE_APPEND_DATA | FILE_WRITE_ATTRIBUTES | FILE_WRITE_EA | READ_CONTROL;
  request.options = FILE_NON_DIRECTORY_FILE;
  request.follow = true;
  UniqueHandle handle;
  if (OpenAt(kWorkingFolder, path, request, handle) != 0) return -1;
  return DescriptorFor(std::move(handle), _O_APPEND);
}

int CreateOrEmptyFile(const std::string& path, FileMode mode) {
  OpenRequest request;
  request.access = FILE_GENERIC_WRITE;
  request.disposition = FILE_OVERWRITE_IF;
  request.options = FILE_NON_DIRECTORY_FILE;
  request.attributes = (mode & 0200) ? FILE_ATTRIBUTE_NORMAL : FILE_ATTRIBUTE_READONLY;
  request.follow = true;
  UniqueHandle handle;
  if (OpenAt(kWorkingFolder, path, request, handle) != 0) return -1;
  return DescriptorFor(std::move(handle), 0);
}

int MakeTempFile(std::string& pattern) {
  return MakeTempFileIn(pattern, 0, 0);
}

int MakeAnonymousTempFile(const std::string& folder) {
  std::string pattern = folder + "\\vaultwick-zip-XXXXXX";
  return MakeTempFileIn(pattern, FILE_DELETE_ON_CLOSE, DELETE);
}

int MakeTempFolder(std::string& pattern) {
  const std::string original = pattern;
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    pattern = original;
    if (!FillTemplate(pattern)) return -1;
    if (MakeFolder(pattern, 0700) == 0) return 0;
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// ---- Status ----------------------------------------------------------------------------------

int StatAt(int parent, const std::string& name, FileStat* st) {
  return StatWith(parent, name, false, st);
}

int StatTargetAt(int parent, const std::string& name, FileStat* st) {
  return StatWith(parent, name, true, st);
}

int StatOpen(int fd, FileStat* st) {
  HANDLE handle = HandleOf(fd);
  if (!handle) return -1;
  return FillStat(handle, nullptr, st);
}

int StatPath(const std::string& path, FileStat* st) {
  return StatWith(kWorkingFolder, path, true, st);
}

int StatPathNoFollow(const std::string& path, FileStat* st) {
  return StatWith(kWorkingFolder, path, false, st);
}

int ReadFolderEntries(int folder, std::vector<FolderEntry>& entries) {
  HANDLE handle = HandleOf(folder);
  if (!handle) return -1;
  // A handle of its own: the listing's position belongs to the handle.
  UniqueHandle listing;
  if (Reopen(handle, kFolderAccess, listing) != 0) return -1;
  std::vector<unsigned char> buffer(64 * 1024);
  bool first = true;
  for (;;) {
    if (!::GetFileInformationByHandleEx(
            listing.get(), first ? FileFullDirectoryRestartInfo : FileFullDirectoryInfo,
            buffer.data(), static_cast<DWORD>(buffer.size()))) {
      if (::GetLastError() == ERROR_NO_MORE_FILES) return 0;
      return FailWithLastError();
    }
    first = false;
    std::size_t at = 0;
    for (;;) {
      const auto* entry = reinterpret_cast<const FILE_FULL_DIR_INFO*>(buffer.data() + at);
      const std::wstring_view name(entry->FileName, entry->FileNameLength / sizeof(wchar_t));
      if (name != L"." && name != L"..") {
        EntryKind kind = EntryKind::File;
        // With the reparse attribute, EaSize holds the reparse tag.
        if (IsNameSurrogate(entry->FileAttributes, entry->EaSize))
          kind = EntryKind::Link;
        else if (entry->FileAttributes & FILE_ATTRIBUTE_DIRECTORY)
          kind = EntryKind::Folder;
        else if (entry->FileAttributes & FILE_ATTRIBUTE_DEVICE)
          kind = EntryKind::Other;
        entries.push_back({Utf8FromWide(name), kind});
      }
      if (entry->NextEntryOffset == 0) break;
      at += entry->NextEntryOffset;
    }
  }
}

namespace {

// The link text of a symbolic link's or junction's reparse data (the name it was made with).
bool LinkText(const unsigned char* data, DWORD size, std::wstring& text) {
  struct Header {
    ULONG tag;
    USHORT length;
    USHORT reserved;
    USHORT substitute_offset;
    USHORT substitute_length;
    USHORT print_offset;
    USHORT print_length;
  };
  if (size < sizeof(Header)) return false;
  Header header;
  std::memcpy(&header, data, sizeof header);
  std::size_t names_at = sizeof(Header);
  if (header.tag == IO_REPARSE_TAG_SYMLINK)
    names_at += sizeof(ULONG);  // the flags
  else if (header.tag != IO_REPARSE_TAG_MOUNT_POINT)
    return false;
  const bool print = header.print_length != 0;
  const std::size_t offset = names_at + (print ? header.print_offset : header.substitute_offset);
  const std::size_t length = print ? header.print_length : header.substitute_length;
  if (offset + length > size) return false;
  text.assign(reinterpret_cast<const wchar_t*>(data + offset), length / sizeof(wchar_t));
  if (!print && text.rfind(L"\\??\\", 0) == 0) text = PlainPath(L"\\\\?\\" + text.substr(4));
  return true;
}

}  // namespace

int ReadLinkAt(int parent, const std::string& name, std::string& text) {
  OpenRequest request;
  UniqueHandle handle;
  EntryFacts facts;
  if (OpenAt(parent, name, request, handle, &facts) != 0) return -1;
  if (facts.host_link) {
    // Under wine the handle is the target's: its path is what the link leads to.
    std::wstring target;
    if (!FinalPath(handle.get(), target)) return FailWithLastError();
    text = Utf8FromWide(PlainPath(target));
    return 0;
  }
  if (!facts.link) {
    errno = EINVAL;
    return -1;
  }
  std::vector<unsigned char> data(MAXIMUM_REPARSE_DATA_BUFFER_SIZE);
  DWORD size = 0;
  if (!::DeviceIoControl(handle.get(), FSCTL_GET_REPARSE_POINT, nullptr, 0, data.data(),
                         static_cast<DWORD>(data.size()), &size, nullptr))
    return FailWithLastError();
  std::wstring wide;
  if (!LinkText(data.data(), size, wide)) {
    errno = EINVAL;
    return -1;
  }
  text = Utf8FromWide(wide);
  return 0;
}

int RealPath(const std::string& path, std::string& resolved) {
  OpenRequest request;
  request.follow = true;
  UniqueHandle handle;
  if (OpenAt(kWorkingFolder, path, request, handle) != 0) return -1;
  std::wstring final_path;
  if (!FinalPath(handle.get(), final_path)) return FailWithLastError();
  resolved = Utf8FromWide(PlainPath(final_path));
  return 0;
}

std::string PathOfOpenFolder(int folder) {
  const HANDLE handle = HandleOf(folder);
  std::wstring path;
  if (!handle || !FinalPath(handle, path)) return {};
  return Utf8FromWide(PlainPath(path));
}

std::string CurrentFolder() {
  const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
  if (size == 0) return {};
  std::wstring folder(size, L'\0');
  const DWORD length = ::GetCurrentDirectoryW(size, folder.data());
  if (length == 0 || length >= size) return {};
  folder.resize(length);
  return Utf8FromWide(PlainPath(folder));
}

int FreeSpace(const std::string& path, std::int64_t* bytes) {
  std::wstring wide;
  if (!Win32Path(path, wide)) return -1;
  ULARGE_INTEGER available;
  if (!::GetDiskFreeSpaceExW(wide.c_str(), &available, nullptr, nullptr)) {
    // A file's path: its volume's free space.
    std::wstring volume(wide.size() + 2, L'\0');
    if (!::GetVolumePathNameW(wide.c_str(), volume.data(), static_cast<DWORD>(volume.size())) ||
        !::GetDiskFreeSpaceExW(volume.c_str(), &available, nullptr, nullptr))
      return FailWithLastError();
  }
  *bytes = static_cast<std::int64_t>(available.QuadPart);
  return 0;
}

int FileSystemType(const std::string& path, long* type) {
  std::wstring wide;
  if (!Win32Path(path, wide)) return -1;
  std::wstring volume(wide.size() + 2, L'\0');
  wchar_t name[MAX_PATH + 1] = {};
  if (!::GetVolumePathNameW(wide.c_str(), volume.data(), static_cast<DWORD>(volume.size())) ||
      !::GetVolumeInformationW(volume.c_str(), nullptr, 0, nullptr, nullptr, nullptr, name,
                               MAX_PATH + 1))
    return FailWithLastError();
  const std::wstring_view system(name);
  if (system.rfind(L"FAT", 0) == 0)
    *type = 0x4d44;  // MSDOS_SUPER_MAGIC
  else if (system == L"exFAT")
    *type = 0x2011BAB0;
  else if (system == L"NTFS")
    *type = 0x5346544E;
  else
    *type = 0;
  return 0;
}

// ---- Making, renaming, removing --------------------------------------------------------------

int MakeFolderAt(int parent, const std::string& name, FileMode mode) {
  (void)mode;  // a new folder takes its access list from its parent
  OpenRequest request;
  request.access = kFolderAccess;
  request.disposition = FILE_CREATE;
  request.options = FILE_DIRECTORY_FILE;
  UniqueHandle handle;
  return OpenAt(parent, name, request, handle);
}

int MakeFolder(const std::string& path, FileMode mode) {
  return MakeFolderAt(kWorkingFolder, path, mode);
}

int MakeLinkAt(const std::string& text, int folder, const std::string& name) {
  std::wstring target;
  if (!WideFromUtf8(text, target) || target.empty()) {
    errno = target.empty() && text.empty() ? ENOENT : EILSEQ;
    return -1;
  }
  for (wchar_t& c : target)
    if (c == L'/') c = L'\\';
  std::wstring link_name;
  if (!WideFromUtf8(name, link_name) || SplitNames(link_name).size() != 1) {
    errno = EINVAL;
    return -1;
  }
  // CreateSymbolicLinkW takes paths: the folder's own, from its handle.
  std::wstring folder_path;
  if (folder == kWorkingFolder) {
    const DWORD size = ::GetCurrentDirectoryW(0, nullptr);
    folder_path.assign(size, L'\0');
    folder_path.resize(::GetCurrentDirectoryW(size, folder_path.data()));
  } else {
    HANDLE handle = HandleOf(folder);
    if (!handle) return -1;
    if (!FinalPath(handle, folder_path)) return FailWithLastError();
  }
  if (folder_path.empty() || folder_path.back() != L'\\') folder_path += L'\\';
  std::wstring link_path;
  if (!Win32Path(Utf8FromWide(PlainPath(folder_path) + link_name), link_path)) return -1;
  // A link to a folder must say so when it is made.
  const bool absolute = (target.size() >= 2 && target[1] == L':') || target[0] == L'\\';
  std::wstring resolved;
  if (!Win32Path(Utf8FromWide(absolute ? target : PlainPath(folder_path) + target), resolved))
    return -1;
  const DWORD target_attributes = ::GetFileAttributesW(resolved.c_str());
  DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
  if (target_attributes != INVALID_FILE_ATTRIBUTES &&
      (target_attributes & FILE_ATTRIBUTE_DIRECTORY))
    flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
  if (!::CreateSymbolicLinkW(link_path.c_str(), target.c_str(), flags)) return FailWithLastError();
  // Wine's CreateSymbolicLinkW reports success and makes nothing: only a link that is there
  // counts.
  FileStat made;
  if (StatAt(folder, name, &made) != 0 || !S_ISLNK(made.st_mode)) {
    errno = ENOSYS;
    return -1;
  }
  return 0;
}

int RenameAt(int fromFolder, const std::string& from, int toFolder, const std::string& to,
             RenameMode mode) {
  OpenRequest request;
  request.access = DELETE;
  UniqueHandle moving;
  EntryFacts facts;
  if (OpenAt(fromFolder, from, request, moving, &facts) != 0) return -1;
  if (facts.host_link) {
    // Under wine the handle is the host link's target: renaming it would move the target.
    errno = EPERM;
    return -1;
  }
  UniqueHandle holder;
  HANDLE root = nullptr;
  std::wstring last;
  if (ReachParent(toFolder, to, holder, root, last) != 0) return -1;
  if (last.empty() || last == L"." || last == L"..") {
    errno = EINVAL;
    return -1;
  }
  const ULONG name_bytes = static_cast<ULONG>(last.size() * sizeof(wchar_t));
  std::vector<unsigned char> buffer(offsetof(FILE_RENAME_INFORMATION, FileName) + name_bytes +
                                    sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFORMATION*>(buffer.data());
  info->ReplaceIfExists = mode == RenameMode::Replace ? TRUE : FALSE;
  info->RootDirectory = root;
  info->FileNameLength = name_bytes;
  std::memcpy(info->FileName, last.data(), name_bytes);
  IO_STATUS_BLOCK io{};
  NTSTATUS status = ::NtSetInformationFile(
      moving.get(), &io, info, static_cast<ULONG>(buffer.size()), kFileRenameInformation);
  if (NT_SUCCESS(status)) return 0;
  if (mode != RenameMode::Replace || static_cast<ULONG>(status) != 0xC0000022) {
    return FailWithNtStatus(status);
  }
  // A read-only file in the way: a POSIX rename replaces it, so it loses the attribute first.
  UniqueHandle in_way;
  OpenRequest target;
  target.access = FILE_WRITE_ATTRIBUTES;
  EntryFacts target_facts;
  if (OpenUnder(root, last, target, in_way, &target_facts) != 0 || target_facts.link ||
      target_facts.host_link || !(target_facts.attributes & FILE_ATTRIBUTE_READONLY) ||
      (target_facts.attributes & FILE_ATTRIBUTE_DIRECTORY))
    return FailWithNtStatus(status);
  FILE_BASIC_INFO basic{};
  const DWORD writable = target_facts.attributes & ~FILE_ATTRIBUTE_READONLY;
  basic.FileAttributes = writable != 0 ? writable : FILE_ATTRIBUTE_NORMAL;
  if (!::SetFileInformationByHandle(in_way.get(), FileBasicInfo, &basic, sizeof basic))
    return FailWithNtStatus(status);
  status = ::NtSetInformationFile(moving.get(), &io, info, static_cast<ULONG>(buffer.size()),
                                  kFileRenameInformation);
  if (NT_SUCCESS(status)) return 0;
  basic.FileAttributes = target_facts.attributes;
  (void)::SetFileInformationByHandle(in_way.get(), FileBasicInfo, &basic, sizeof basic);
  return FailWithNtStatus(status);
}

int RenamePath(const std::string& from, const std::string& to, RenameMode mode) {
  return RenameAt(kWorkingFolder, from, kWorkingFolder, to, mode);
}

int RemoveFileAt(int parent, const std::string& name) {
  return RemoveEntry(parent, name, false);
}

int RemoveFolderAt(int parent, const std::string& name) {
  return RemoveEntry(parent, name, true);
}

int RemoveFile(const std::string& path) {
  return RemoveEntry(kWorkingFolder, path, false);
}

// ---- Times, modes, owners --------------------------------------------------------------------

namespace {

int SetHandleTimes(HANDLE handle, const struct timespec& accessed,
                   const struct timespec& modified) {
  // 0 leaves a time as it is.
  FILETIME now;
  ::GetSystemTimePreciseAsFileTime(&now);
  const std::int64_t now_ticks =
      static_cast<std::int64_t>((std::uint64_t{now.dwHighDateTime} << 32) | now.dwLowDateTime);
  const auto ticks = [&](const struct timespec& time) -> std::int64_t {
    if (time.tv_nsec == UTIME_OMIT) return 0;
    if (time.tv_nsec == UTIME_NOW) return now_ticks;
    return FileTimeFromTime(time);
  };
  FILE_BASIC_INFO basic{};
  basic.LastAccessTime.QuadPart = ticks(accessed);
  basic.LastWriteTime.QuadPart = ticks(modified);
  return WithAttributeAccess(handle, [&](HANDLE h) {
    return ::SetFileInformationByHandle(h, FileBasicInfo, &basic, sizeof basic) != FALSE;
  });
}

}  // namespace

int SetTimes(int fd, const struct timespec& accessed, const struct timespec& modified) {
  HANDLE handle = HandleOf(fd);
  if (!handle) return -1;
  return SetHandleTimes(handle, accessed, modified);
}

int SetPathTimes(const std::string& path, const struct timespec& accessed,
                 const struct timespec& modified) {
  OpenRequest request;
  request.access = FILE_WRITE_ATTRIBUTES;
  request.follow = true;
  UniqueHandle handle;
  if (OpenAt(kWorkingFolder, path, request, handle) != 0) return -1;
  return SetHandleTimes(handle.get(), accessed, modified);
}

// Windows keeps no permission bits: only the owner's write bit maps, to the read-only
// attribute of a file.
int SetMode(int fd, FileMode mode) {
  HANDLE handle = HandleOf(fd);
  if (!handle) return -1;
  return SetAttributesOf(handle, mode);
}

int SetModeAt(int parent, const std::string& name, FileMode mode) {
  OpenRequest request;
  request.access = FILE_WRITE_ATTRIBUTES;
  UniqueHandle handle;
  EntryFacts facts;
  if (OpenAt(parent, name, request, handle, &facts) != 0) return -1;
  if (facts.link || facts.host_link) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return SetAttributesOf(handle.get(), mode);
}

// Owners on Windows are security identifiers the stat never reports (every entry is user 0):
// giving an entry to user 0 changes nothing; any other owner cannot be told.
int SetOwner(int fd, UserId user, GroupId group) {
  if (!HandleOf(fd)) return -1;
  if (user == EffectiveUser() && group == EffectiveGroup()) return 0;
  errno = EPERM;
  return -1;
}

int SetOwnerAt(int parent, const std::string& name, UserId user, GroupId group) {
  FileStat st;
  if (StatAt(parent, name, &st) != 0) return -1;
  if (user == EffectiveUser() && group == EffectiveGroup()) return 0;
  errno = EPERM;
  return -1;
}

UserId EffectiveUser() {
  return 0;
}

GroupId EffectiveGroup() {
  return 0;
}

// ---- Whole small files -----------------------------------------------------------------------

namespace {

Error Failure(int code, std::string text) {
  Error error(std::move(text));
  errno = code;
  return error;
}

std::string TooLargeText(std::size_t cap) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  if (cap > 0 && cap % kMiB == 0) return "larger than " + std::to_string(cap / kMiB) + " MiB";
  return "larger than " + std::to_string(cap) + " bytes";
}

}  // namespace

Result<std::string> ReadSmallFile(const std::string& path, std::size_t cap) {
  OpenRequest request;
  request.access = FILE_GENERIC_READ;
  request.follow = true;
  UniqueHandle handle;
  if (OpenAt(kWorkingFolder, path, request, handle) != 0)
    return Failure(errno, std::strerror(errno));
  FileStat st;
  if (FillStat(handle.get(), nullptr, &st) != 0) return Failure(errno, std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return Failure(EISDIR, std::strerror(EISDIR));
  if (!S_ISREG(st.st_mode)) return Failure(EINVAL, "not a regular file");
  if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > cap)
    return Failure(EFBIG, TooLargeText(cap));
  std::string text;
  std::vector<char> buffer(65536);
  for (;;) {
    DWORD n = 0;
    if (!::ReadFile(handle.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr)) {
      if (::GetLastError() == ERROR_HANDLE_EOF) break;
      FailWithLastError();
      return Failure(errno, std::strerror(errno));
    }
    if (n == 0) break;
    text.append(buffer.data(), n);
    // A file that grew since its size was read is still held to the cap.
    if (text.size() > cap) return Failure(EFBIG, TooLargeText(cap));
  }
  return text;
}

}  // namespace vw::fs
