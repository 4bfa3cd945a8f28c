// The file-system layer on Linux: each function one system call (or the few a guarantee
// needs), made through the C library's own names so that an interposed library sees them.
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/file_system.h"

namespace vw::fs {

// The "At" functions hand kWorkingFolder straight to the system calls, so it has to equal
// AT_FDCWD; the build stops if the two ever differ.
static_assert(kWorkingFolder == AT_FDCWD, "kWorkingFolder stands for AT_FDCWD");

int Close(int fd) {
  return ::close(fd);
}

int Duplicate(int fd) {
  // F_DUPFD_CLOEXEC duplicates and marks the copy close-on-exec in one call, so no exec in another
  // thread can inherit it in between.
  return ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

ssize_t Read(int fd, void* data, std::size_t size) {
  return ::read(fd, data, size);
}

ssize_t Write(int fd, const void* data, std::size_t size) {
  return ::write(fd, data, size);
}

ssize_t ReadAt(int fd, void* data, std::size_t size, std::int64_t offset) {
  return ::pread(fd, data, size, static_cast<off_t>(offset));
}

ssize_t WriteAt(int fd, const void* data, std::size_t size, std::int64_t offset) {
  return ::pwrite(fd, data, size, static_cast<off_t>(offset));
}

std::int64_t Seek(int fd, std::int64_t offset) {
  return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET);
}

std::int64_t SeekData(int fd, std::int64_t offset) {
  return ::lseek(fd, static_cast<off_t>(offset), SEEK_DATA);
}

std::int64_t SeekHole(int fd, std::int64_t offset) {
  return ::lseek(fd, static_cast<off_t>(offset), SEEK_HOLE);
}

ssize_t CopyFileData(int in, int out, std::size_t count) {
  // Null offsets make the kernel use and advance both descriptors' current offsets; the flags
  // argument must be 0.
  return ::copy_file_range(in, nullptr, out, nullptr, count, 0);
}

int Sync(int fd) {
  return ::fsync(fd);
}

int Truncate(int fd, std::int64_t size) {
  return ::ftruncate(fd, static_cast<off_t>(size));
}

int LockFile(int fd) {
  // LOCK_NB makes a held lock fail with EWOULDBLOCK at once; an flock lock belongs to the open
  // file, so duplicated descriptors share it.
  return ::flock(fd, LOCK_EX | LOCK_NB);
}

int OpenFolder(const std::string& path) {
  // An O_PATH descriptor only serves as the base of "At" calls and fstat; it cannot list entries,
  // which is why OpenFolderForListing opens the folder again.
  return ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

int OpenFolderAt(int parent, const std::string& name) {
  const int fd = ::openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return fd;
  // O_PATH with O_NOFOLLOW opens a link itself; only a folder will do.
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = ENOTDIR;
    // errno is set after close so that close cannot overwrite it.
    return -1;
  }
  return fd;
}

int OpenFolderFollowingAt(int parent, const std::string& relative) {
  return ::openat(parent, relative.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

int OpenFolderForListing(int folder) {
  // Opening "." below the folder gives a new, readable descriptor of the same folder, which also
  // works from an O_PATH one and leaves `folder` as it was.
  return ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

namespace {

// O_NONBLOCK lets a FIFO open without waiting for a writer; O_NOCTTY keeps a terminal from
// becoming the controlling terminal.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

}  // namespace

int OpenPathForReading(const std::string& path) {
  return ::open(path.c_str(), kReadFlags);
}

int OpenPathForReadingAt(int parent, const std::string& relative) {
  return ::openat(parent, relative.c_str(), kReadFlags);
}

int OpenFileForReadingAt(int parent, const std::string& name) {
  return ::openat(parent, name.c_str(), kReadFlags | O_NOFOLLOW);
}

int CreateNewFileAt(int parent, const std::string& name, FileMode mode) {
  // O_EXCL with O_CREAT fails with EEXIST on any existing name, a dangling link included, and
  // never creates through a link.
  return ::openat(parent, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

int CreateNewFile(const std::string& path, FileMode mode) {
  return ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
}

int OpenFileForAppending(const std::string& path) {
  // Without O_CREAT a missing file fails with ENOENT; LogBook then turns to CreateOrEmptyFile.
  return ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
}

int CreateOrEmptyFile(const std::string& path, FileMode mode) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
}

int MakeTempFile(std::string& pattern) {
  return ::mkostemp(pattern.data(), O_CLOEXEC);
}

int MakeAnonymousTempFile(const std::string& folder) {
#ifdef O_TMPFILE
  // O_TMPFILE fails on kernels or file systems without it, and the code then makes a named file
  // instead.
  const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) return fd;
#endif
  std::string pattern = folder + "/vaultwick-zip-XXXXXX";
  const int named = ::mkostemp(pattern.data(), O_CLOEXEC);
  if (named < 0) return -1;
  ::unlink(pattern.c_str());
  return named;
}

int MakeTempFolder(std::string& pattern) {
  // mkdtemp writes the name it made back into `pattern` and makes the folder with mode 0700.
  return ::mkdtemp(pattern.data()) != nullptr ? 0 : -1;
}

int StatAt(int parent, const std::string& name, FileStat* st) {
  return ::fstatat(parent, name.c_str(), st, AT_SYMLINK_NOFOLLOW);
}

int StatTargetAt(int parent, const std::string& name, FileStat* st) {
  return ::fstatat(parent, name.c_str(), st, 0);
}

int StatOpen(int fd, FileStat* st) {
  return ::fstat(fd, st);
}

int StatPath(const std::string& path, FileStat* st) {
  return ::stat(path.c_str(), st);
}

int StatPathNoFollow(const std::string& path, FileStat* st) {
  return ::lstat(path.c_str(), st);
}

namespace {

EntryKind KindOf(unsigned char type) {
  switch (type) {
    case DT_REG:
      return EntryKind::File;
    case DT_DIR:
      return EntryKind::Folder;
    case DT_LNK:
      return EntryKind::Link;
    // Some file systems leave d_type unset; Unknown tells the caller to stat the entry.
    case DT_UNKNOWN:
      return EntryKind::Unknown;
    default:
      return EntryKind::Other;
  }
}

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

}  // namespace

int ReadFolderEntries(int folder, std::vector<FolderEntry>& entries) {
  const int fd = OpenFolderForListing(folder);
  if (fd < 0) return -1;
  // fdopendir owns `fd` only on success; on failure the descriptor is still ours and is closed
  // below.
  std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd));
  if (!dir) {
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  for (;;) {
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // is cleared before each call.
    errno = 0;
    const struct dirent* entry = ::readdir(dir.get());
    if (!entry) break;
    const char* n = entry->d_name;
    // Skips exactly "." and "..": a first '.', then either the end or a second '.' followed by the
    // end; ".a" and "..b" are kept.
    if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
    entries.push_back({n, KindOf(entry->d_type)});
  }
  const int error = errno;
  // closedir may change errno, so the listing's own result is restored after it.
  dir.reset();
  errno = error;
  return error == 0 ? 0 : -1;
}

int ReadLinkAt(int parent, const std::string& name, std::string& text) {
  std::string buffer(PATH_MAX + 1, '\0');
  const ssize_t length = ::readlinkat(parent, name.c_str(), buffer.data(), buffer.size() - 1);
  if (length < 0) return -1;
  // readlinkat neither terminates nor reports a cut text, so a text that fills all PATH_MAX bytes
  // may be cut and is refused with ENAMETOOLONG.
  if (static_cast<std::size_t>(length) >= buffer.size() - 1) {
    errno = ENAMETOOLONG;
    return -1;
  }
  buffer.resize(static_cast<std::size_t>(length));
  text = std::move(buffer);
  return 0;
}

std::string PathOfOpenFolder(int folder) {
  // The kernel resolves this path to the folder itself even after a move, but only while the
  // descriptor stays open.
  return folder < 0 ? std::string() : "/proc/self/fd/" + std::to_string(folder);
}

int RealPath(const std::string& path, std::string& resolved) {
  // With a null buffer realpath allocates the result with malloc; the unique_ptr frees it on every
  // path.
  std::unique_ptr<char, decltype(&free)> result(::realpath(path.c_str(), nullptr), &free);
  if (!result) return -1;
  resolved = result.get();
  return 0;
}

std::string CurrentFolder() {
  std::string buffer(PATH_MAX, '\0');
  if (!::getcwd(buffer.data(), buffer.size())) return {};
  // getcwd leaves the path terminated inside the PATH_MAX buffer; the string is cut to its real
  // length.
  buffer.resize(std::strlen(buffer.c_str()));
  return buffer;
}

int FreeSpace(const std::string& path, std::int64_t* bytes) {
  struct statvfs info;
  if (::statvfs(path.c_str(), &info) != 0) return -1;
  *bytes = static_cast<std::int64_t>(info.f_bavail) * static_cast<std::int64_t>(info.f_frsize);
  return 0;
}

int FileSystemType(const std::string& path, long* type) {
  struct statfs info;
  if (::statfs(path.c_str(), &info) != 0) return -1;
  *type = static_cast<long>(info.f_type);
  return 0;
}

int MakeFolderAt(int parent, const std::string& name, FileMode mode) {
  return ::mkdirat(parent, name.c_str(), mode);
}

int MakeFolder(const std::string& path, FileMode mode) {
  return ::mkdir(path.c_str(), mode);
}

int MakeLinkAt(const std::string& text, int folder, const std::string& name) {
  return ::symlinkat(text.c_str(), folder, name.c_str());
}

int RenameAt(int fromFolder, const std::string& from, int toFolder, const std::string& to,
             RenameMode mode) {
  // renameat replaces an existing target in one atomic step.
  if (mode == RenameMode::Replace)
    return ::renameat(fromFolder, from.c_str(), toFolder, to.c_str());
  // RENAME_NOREPLACE makes the check and the rename one step; EINVAL or ENOSYS means the kernel or
  // file system lacks it.
  if (::renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return -1;
  // A file system without the flag: look first.
  struct stat st;
  // Looks at the name itself, not through a link, so a link at the new name counts as taken.
  if (::fstatat(toFolder, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    errno = EEXIST;
    return -1;
  }
  return ::renameat(fromFolder, from.c_str(), toFolder, to.c_str());
}

int RenamePath(const std::string& from, const std::string& to, RenameMode mode) {
  // rename is renameat relative to the current folder, so both modes resolve the paths the same
  // way.
  if (mode == RenameMode::Replace) return ::rename(from.c_str(), to.c_str());
  return RenameAt(AT_FDCWD, from, AT_FDCWD, to, mode);
}

int RemoveFileAt(int parent, const std::string& name) {
  return ::unlinkat(parent, name.c_str(), 0);
}

int RemoveFolderAt(int parent, const std::string& name) {
  return ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

int RemoveFile(const std::string& path) {
  return ::unlink(path.c_str());
}

int SetTimes(int fd, const struct timespec& accessed, const struct timespec& modified) {
  // futimens takes the access time first; UTIME_NOW or UTIME_OMIT in tv_nsec set the current time
  // or leave that time as it is.
  const struct timespec times[2] = {accessed, modified};
  return ::futimens(fd, times);
}

int SetPathTimes(const std::string& path, const struct timespec& accessed,
                 const struct timespec& modified) {
  const struct timespec times[2] = {accessed, modified};
  // Flags 0 make utimensat follow a link at the last name.
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0);
}

int SetMode(int fd, FileMode mode) {
  return ::fchmod(fd, mode);
}

int SetModeAt(int parent, const std::string& name, FileMode mode) {
  return ::fchmodat(parent, name.c_str(), mode, AT_SYMLINK_NOFOLLOW);
}

int SetOwner(int fd, UserId user, GroupId group) {
  return ::fchown(fd, user, group);
}

int SetOwnerAt(int parent, const std::string& name, UserId user, GroupId group) {
  return ::fchownat(parent, name.c_str(), user, group, AT_SYMLINK_NOFOLLOW);
}

UserId EffectiveUser() {
  return ::geteuid();
}

GroupId EffectiveGroup() {
  return ::getegid();
}

namespace {

// The failure `text` with errno set to `code` once the text is made.
Error Failure(int code, std::string text) {
  // The text is built before errno is set, as allocating it could change errno.
  Error error(std::move(text));
  errno = code;
  return error;
}

std::string TooLargeText(std::size_t cap) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // A cap of 3145728 reads "larger than 3 MiB"; 1000 reads "larger than 1000 bytes", and so does a
  // cap of 0.
  if (cap > 0 && cap % kMiB == 0) return "larger than " + std::to_string(cap / kMiB) + " MiB";
  return "larger than " + std::to_string(cap) + " bytes";
}

}  // namespace

Result<std::string> ReadSmallFile(const std::string& path, std::size_t cap) {
  const int fd = OpenPathForReading(path);
  if (fd < 0) return Failure(errno, std::strerror(errno));
  struct Closer {
    int fd;
    // Restoring errno after the close keeps the failure's code for the caller, since this
    // destructor runs after the Failure is made.
    ~Closer() {
      const int error = errno;
      ::close(fd);
      errno = error;
    }
  } closer{fd};
  struct stat st;
  if (::fstat(fd, &st) != 0) return Failure(errno, std::strerror(errno));
  if (S_ISDIR(st.st_mode)) return Failure(EISDIR, std::strerror(EISDIR));
  if (!S_ISREG(st.st_mode)) return Failure(EINVAL, "not a regular file");
  // The size from fstat turns away an oversized file before anything is read.
  if (st.st_size < 0 || static_cast<std::uint64_t>(st.st_size) > cap)
    return Failure(EFBIG, TooLargeText(cap));
  std::string text;
  // Reads in 64 KiB pieces until read returns 0.
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Failure(errno, std::strerror(errno));
    }
    if (n == 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
    // A file that grew since its size was read is still held to the cap.
    if (text.size() > cap) return Failure(EFBIG, TooLargeText(cap));
  }
  return text;
}

}  // namespace vw::fs
