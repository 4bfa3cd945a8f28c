#pragma once
// Every file-system call the core makes, in one place: thin functions named by what they do,
// descriptor based, with errors told the system's way (-1 or an invalid descriptor, and errno
// set) so callers keep choosing their way on EXDEV, EEXIST, ENOENT, ENOTDIR and ELOOP.
//
// Descriptors are plain ints (UniqueFd owns them): on Linux the kernel's, on Windows C runtime
// descriptors over handles. Every descriptor opened here is closed on exec. A "name" is one
// entry of an open folder (no separator); a "path" is a whole path as the user wrote it.
// Functions ending in "At" work below an open folder, so no link on the way to it is followed;
// those that say "never follows a link" do not follow one at the name either.
//
// The POSIX implementation is file_system_posix.cpp, the Windows one file_system_windows.cpp.

#include <limits.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/file_mode.h"
#include "util/result.h"

namespace vw::fs {

#ifdef _WIN32
// The members the core reads, under their POSIX names; times as struct timespec.
using FileMode = std::uint32_t;
using UserId = std::uint32_t;
using GroupId = std::uint32_t;
struct FileStat {
  std::uint64_t st_dev = 0;
  std::uint64_t st_ino = 0;
  FileMode st_mode = 0;
  std::uint32_t st_nlink = 0;
  UserId st_uid = 0;
  GroupId st_gid = 0;
  std::int64_t st_size = 0;
  std::int64_t st_blocks = 0;  // 512-byte units allocated: fewer than the size tells of holes
  struct timespec st_atim {};
  struct timespec st_mtim {};
  struct timespec st_ctim {};
};
#else
using FileMode = mode_t;
using UserId = uid_t;
using GroupId = gid_t;
using FileStat = struct stat;
#endif
using DeviceId = decltype(FileStat{}.st_dev);
using InodeId = decltype(FileStat{}.st_ino);

// Stands for the process's current folder where an "At" function takes a folder: the name is
// then a path taken from there (and may hold separators).
inline constexpr int kWorkingFolder = -100;

// The longest path (in bytes) the calls that take a whole path accept; a longer one is opened
// name by name below open folders. Windows takes its paths in NT form, which the 260-character
// limit of the Win32 calls does not bind (UTF-16 units never outnumber UTF-8 bytes).
#ifdef _WIN32
inline constexpr std::size_t kLongestWholePath = 32000;
#else
inline constexpr std::size_t kLongestWholePath = PATH_MAX - 2;
#endif

// ---- Descriptors and their data -------------------------------------------------------------

// Closes `fd`; -1 when the close reported an error (a failed close can mean lost writes).
int Close(int fd);
// Another descriptor of the same open file or folder.
int Duplicate(int fd);

// One read or write at the current offset: the bytes done, 0 at the end, -1 on an error. An
// interrupted call (EINTR) is not repeated: the caller decides.
ssize_t Read(int fd, void* data, std::size_t size);
ssize_t Write(int fd, const void* data, std::size_t size);
// The same at `offset`, leaving the current offset where it is.
ssize_t ReadAt(int fd, void* data, std::size_t size, std::int64_t offset);
ssize_t WriteAt(int fd, const void* data, std::size_t size, std::int64_t offset);

// Moves the current offset to `offset` from the start; the new offset or -1.
std::int64_t Seek(int fd, std::int64_t offset);
// The sparse ranges of a file: the first data at or after `offset` (-1 with ENXIO when only a
// hole follows), and the first hole at or after it (the size counts as a hole). Both move the
// current offset; a file system that cannot tell fails (any other errno) or calls the whole
// file data.
std::int64_t SeekData(int fd, std::int64_t offset);
std::int64_t SeekHole(int fd, std::int64_t offset);

// Copies up to `count` bytes from `in` to `out` at their current offsets inside the kernel
// (or the file system: clones, server-side copies). The bytes copied, 0 at the end of `in`, or
// -1 (EXDEV, ENOSYS, EINVAL, EOPNOTSUPP... when it cannot): the caller then goes on with Read
// and Write.
ssize_t CopyFileData(int in, int out, std::size_t count);

// Makes the file's data (and what is needed to find it) durable.
int Sync(int fd);
// Sets the file's length: cut off, or extended by a hole.
int Truncate(int fd, std::int64_t size);
// An exclusive lock on the whole open file that does not wait (EWOULDBLOCK when another holds
// it); released when the last descriptor of it closes.
int LockFile(int fd);

// ---- Opening ---------------------------------------------------------------------------------

// A folder by its path, following links (the path as the user gave it). The descriptor
// reaches entries below it ("At" functions, Stat); to list it, OpenFolderForListing.
int OpenFolder(const std::string& path);
// The folder `name` of `parent`. Never follows a link at `name`: a link or a file there fails
// with ENOTDIR (ELOOP is possible too), a missing one with ENOENT.
int OpenFolderAt(int parent, const std::string& name);
// The folder `relative` (one or more names) below `parent`, following links on the way and at
// the end, as a path would.
int OpenFolderFollowingAt(int parent, const std::string& relative);
// A descriptor of the open folder `folder` (any descriptor of it) that can also list it, be
// synced and have its owner and mode set.
int OpenFolderForListing(int folder);

// A file by its path for reading, following links. Never blocks: a FIFO or device in a
// file's place opens at once (callers check StatOpen for a regular file).
int OpenPathForReading(const std::string& path);
// The same for `relative` below `parent` (follows links, as a path would).
int OpenPathForReadingAt(int parent, const std::string& relative);
// The file `name` of `parent` for reading. Never follows a link at `name` (ELOOP), never blocks.
int OpenFileForReadingAt(int parent, const std::string& name);

// A new file `name` in `parent` for writing, made with `mode` (less the umask). Exclusive:
// fails with EEXIST when anything, a link included, has the name; never follows a link.
int CreateNewFileAt(int parent, const std::string& name, FileMode mode);
// The same by path (the folders on the way are followed), opened for reading and writing.
int CreateNewFile(const std::string& path, FileMode mode);
// An existing file for appending (every write goes to its end); follows links.
int OpenFileForAppending(const std::string& path);
// A file for writing from its start: made with `mode` when missing, emptied when there.
int CreateOrEmptyFile(const std::string& path, FileMode mode);

// A new file named after `pattern` (its last six characters "XXXXXX" replaced; `pattern`
// holds the name made), open for reading and writing, readable by the owner only.
int MakeTempFile(std::string& pattern);
// A file with no name in `folder` that vanishes with its descriptor, for reading and writing.
int MakeAnonymousTempFile(const std::string& folder);
// A new folder named after `pattern` as MakeTempFile, private to the owner; 0 or -1.
int MakeTempFolder(std::string& pattern);

// ---- Status ----------------------------------------------------------------------------------

// The status of the entry `name` of `parent`. Never follows a link: a link's own status.
int StatAt(int parent, const std::string& name, FileStat* st);
// The status of what `name` of `parent` leads to, following a link there.
int StatTargetAt(int parent, const std::string& name, FileStat* st);
// The status of an open file or folder.
int StatOpen(int fd, FileStat* st);
// The status of a path, following links (StatPath) or not at the last name (StatPathNoFollow).
int StatPath(const std::string& path, FileStat* st);
int StatPathNoFollow(const std::string& path, FileStat* st);

// The kind of entry a listing saw, when the file system says so without a stat.
enum class EntryKind { Unknown, File, Folder, Link, Other };
struct FolderEntry {
  std::string name;
  EntryKind kind = EntryKind::Unknown;
};
// The entries of the open folder `folder` (any descriptor of it) in the order the file system
// gives them, without "." and "..". -1 on a failure; the entries read before it stay in
// `entries`.
int ReadFolderEntries(int folder, std::vector<FolderEntry>& entries);

// The text of the link `name` of `parent` (kWorkingFolder: a path). ENAMETOOLONG for a text
// that does not fit a path.
int ReadLinkAt(int parent, const std::string& name, std::string& text);

// The path with every link, "." and ".." resolved; every part of it must exist.
int RealPath(const std::string& path, std::string& resolved);
// The process's current folder; empty when it cannot be told.
std::string CurrentFolder();
// A path that leads to the open folder `folder` itself, wherever it has been moved: its
// descriptor's own name on Linux (/proc/self/fd), the path Windows gives its handle now; empty
// when none can be told.
std::string PathOfOpenFolder(int folder);

// The bytes the calling user may still write on the file system that holds `path`.
int FreeSpace(const std::string& path, std::int64_t* bytes);
// The type of the file system that holds `path`, as Linux numbers them (statfs f_type):
// 0x4d44 for FAT, 0x2011BAB0 for exFAT.
int FileSystemType(const std::string& path, long* type);

// ---- Making, renaming, removing --------------------------------------------------------------

// A new folder `name` in `parent` with `mode` (less the umask); EEXIST when the name is taken.
int MakeFolderAt(int parent, const std::string& name, FileMode mode);
int MakeFolder(const std::string& path, FileMode mode);

// A symbolic link `name` in `folder` whose text is `text`.
int MakeLinkAt(const std::string& text, int folder, const std::string& name);

enum class RenameMode {
  NoReplace,  // EEXIST when anything has the new name
  Replace,    // replaces a file (or an empty folder) at the new name; a link there is replaced,
              // never followed
};
// Renames an entry (file, folder or link, never following a link at either name). EXDEV across
// file systems. NoReplace on a file system without the atomic form checks first and then
// renames: no one may race for the new name there.
int RenameAt(int fromFolder, const std::string& from, int toFolder, const std::string& to,
             RenameMode mode);
int RenamePath(const std::string& from, const std::string& to, RenameMode mode);

// Removes the file or link `name` of `parent` (a link itself, never what it points to).
int RemoveFileAt(int parent, const std::string& name);
// Removes the empty folder `name` of `parent`; ENOTDIR for anything else.
int RemoveFolderAt(int parent, const std::string& name);
int RemoveFile(const std::string& path);

// ---- Times, modes, owners --------------------------------------------------------------------

// Sets an open file's last access and last modification times, nanoseconds kept where the file
// system has them.
int SetTimes(int fd, const struct timespec& accessed, const struct timespec& modified);
// The same for a path, following links.
int SetPathTimes(const std::string& path, const struct timespec& accessed,
                 const struct timespec& modified);
// The permission bits (07777) of an open file or folder (one from OpenFolderForListing).
int SetMode(int fd, FileMode mode);
// The same for the entry `name` of `parent`, never through a link (a link fails, EOPNOTSUPP).
int SetModeAt(int parent, const std::string& name, FileMode mode);
// Owner and group of an open file or folder; of the entry `name` of `parent` never through a
// link (a link's own owner is set).
int SetOwner(int fd, UserId user, GroupId group);
int SetOwnerAt(int parent, const std::string& name, UserId user, GroupId group);

// The user and group the process acts as; user 0 may give files to others.
UserId EffectiveUser();
GroupId EffectiveGroup();

// ---- Whole small files -----------------------------------------------------------------------

// The whole content of a regular file by its path (links followed), read without blocking on a
// FIFO or device in its place and never more than `cap` bytes. A failure's text is the
// system's reason, "not a regular file", or "larger than N MiB" ("N bytes" for a cap that is no
// whole number of MiB); errno tells the kind: ENOENT or ENOTDIR for a missing file, EISDIR for
// a folder, EINVAL for another kind of entry, EFBIG for one over the cap.
Result<std::string> ReadSmallFile(const std::string& path, std::size_t cap);

}  // namespace vw::fs
