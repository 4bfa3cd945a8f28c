// LD_PRELOAD fault injector for the fault campaign (scripts/faults.sh).
//
// Counts the file-system calls of a process by kind and, as the environment asks, makes the
// N-th call of one kind fail with an errno, or kills the process after its N-th call:
//   VWF_FAIL=KIND:N:ERRNO[:persist]  the N-th call of KIND fails with ERRNO (EIO, ENOSPC,
//                                    EACCES, EROFS, EINTR); with ":persist" every later one too
//   VWF_PATH=TEXT                    counts for VWF_FAIL only the calls whose path holds TEXT
//   VWF_KILL=N                       SIGKILL right after the N-th counted call of any kind
//   VWF_LOG=FILE                     appends "fail ..." / "kill ..." when it strikes (with the
//                                    path the call concerned), "removed ..." for each entry
//                                    unlinked or renamed away, and the counts at a normal exit;
//                                    "fail" and "removed" lines carry the place of the call in
//                                    the order of all calls, so a check can tell which came first
// The failing call is not made: the caller sees -1 (or NULL) and errno, as from the kernel.
// Calls on descriptors 0-2 are not counted: the terminal is not the file system.
// Only calls that go through the dynamic linker are seen; glibc's calls to itself (opendir's
// own open, readdir's getdents64) are not, so a listing is failed at opendir/readdir.
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

enum Kind {
  kOpen,
  kRead,
  kWrite,
  kCopy,
  kFsync,
  kRename,
  kUnlink,
  kMkdir,
  kAttr,
  kDir,
  kStatvfs,
  kKinds
};

static const char* const kKindNames[kKinds] = {"open",  "read",   "write",  "copy_file_range",
                                               "fsync", "rename", "unlink", "mkdir",
                                               "attr",  "dir",    "statvfs"};

static const struct {
  const char* name;
  int value;
} kErrnos[] = {
    {"EIO", EIO}, {"ENOSPC", ENOSPC}, {"EACCES", EACCES}, {"EROFS", EROFS}, {"EINTR", EINTR}};

static long counts[kKinds];
static long total;
static long order;  // every call seen, in the order they came
static int failKind = -1;
static long failAt;
static int failErrno;
static int failPersist;
static long killAt;
static char logPath[4096];
static char pathFilter[4096];

static void LogLine(const char* text) {
  if (!logPath[0]) return;
  // Raw system calls: the injector's own writes are neither counted nor failed.
  int fd =
      (int)syscall(SYS_openat, AT_FDCWD, logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return;
  syscall(SYS_write, fd, text, strlen(text));
  syscall(SYS_close, fd);
}

static void DescriptorPath(int fd, char* out, size_t size) {
  char link[64];
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  long n = syscall(SYS_readlinkat, AT_FDCWD, link, out, size - 1);
  out[n > 0 ? n : 0] = '\0';
}

// The path a call concerns: relative names are joined to their folder descriptor's path.
static void CallPath(int dirFd, const char* name, char* out, size_t size) {
  if (name && name[0] == '/') {
    snprintf(out, size, "%s", name);
    return;
  }
  char folder[4096] = "";
  if (dirFd >= 0)
    DescriptorPath(dirFd, folder, sizeof folder);
  else if (dirFd == AT_FDCWD && !getcwd(folder, sizeof folder))
    folder[0] = '\0';
  snprintf(out, size, "%s%s%s", folder, name && name[0] ? "/" : "", name ? name : "");
}

__attribute__((constructor)) static void ReadEnvironment(void) {
  const char* log = getenv("VWF_LOG");
  if (log) snprintf(logPath, sizeof logPath, "%s", log);
  const char* filter = getenv("VWF_PATH");
  if (filter) snprintf(pathFilter, sizeof pathFilter, "%s", filter);
  const char* killText = getenv("VWF_KILL");
  if (killText) killAt = atol(killText);
  const char* fail = getenv("VWF_FAIL");
  if (!fail) return;
  char spec[128];
  snprintf(spec, sizeof spec, "%s", fail);
  char* save = NULL;
  const char* kind = strtok_r(spec, ":", &save);
  const char* at = strtok_r(NULL, ":", &save);
  const char* err = strtok_r(NULL, ":", &save);
  const char* persist = strtok_r(NULL, ":", &save);
  if (!kind || !at || !err) return;
  for (int k = 0; k < kKinds; ++k)
    if (strcmp(kind, kKindNames[k]) == 0) failKind = k;
  for (size_t e = 0; e < sizeof kErrnos / sizeof kErrnos[0]; ++e)
    if (strcmp(err, kErrnos[e].name) == 0) failErrno = kErrnos[e].value;
  failAt = atol(at);
  failPersist = persist && strcmp(persist, "persist") == 0;
  if (failErrno == 0) failKind = -1;
}

__attribute__((destructor)) static void WriteCounts(void) {
  char line[4096];
  for (int k = 0; k < kKinds; ++k) {
    snprintf(line, sizeof line, "count %s %ld\n", kKindNames[k],
             __atomic_load_n(&counts[k], __ATOMIC_SEQ_CST));
    LogLine(line);
  }
  snprintf(line, sizeof line, "count total %ld\n", __atomic_load_n(&total, __ATOMIC_SEQ_CST));
  LogLine(line);
}

// Counts one call; returns the errno it is to fail with, or 0 to make it.
static int Strike(enum Kind kind, int dirFd, const char* name) {
  char path[4096], line[4200];
  path[0] = '\0';
  long seq = __atomic_add_fetch(&order, 1, __ATOMIC_SEQ_CST);
  if (pathFilter[0] && (int)kind == failKind) {
    CallPath(dirFd, name, path, sizeof path);
    if (!strstr(path, pathFilter)) return 0;
  }
  long n = __atomic_add_fetch(&counts[kind], 1, __ATOMIC_SEQ_CST);
  if ((int)kind != failKind || n < failAt || (n > failAt && !failPersist)) return 0;
  if (!path[0]) CallPath(dirFd, name, path, sizeof path);
  snprintf(line, sizeof line, "fail %s %ld %d %ld %s\n", kKindNames[kind], n, failErrno, seq, path);
  LogLine(line);
  return failErrno;
}

// After an unlink or rename has been made: the entry it took away, for the log.
static void Removed(enum Kind kind, int dirFd, const char* name, long result) {
  if (!logPath[0] || result != 0 || (kind != kUnlink && kind != kRename)) return;
  char path[4096], line[4200];
  CallPath(dirFd, name, path, sizeof path);
  long seq = __atomic_add_fetch(&order, 1, __ATOMIC_SEQ_CST);
  snprintf(line, sizeof line, "removed %ld %s\n", seq, path);
  LogLine(line);
}

// After a call is made: the kill switch counts calls of every kind.
static void Made(enum Kind kind, int dirFd, const char* name) {
  long n = __atomic_add_fetch(&total, 1, __ATOMIC_SEQ_CST);
  if (killAt <= 0 || n != killAt) return;
  char path[4096], line[4200];
  CallPath(dirFd, name, path, sizeof path);
  snprintf(line, sizeof line, "kill %s %ld %s\n", kKindNames[kind], n, path);
  LogLine(line);
  syscall(SYS_kill, getpid(), SIGKILL);
}

#define REAL(name, type)   \
  static type real_##name; \
  if (!real_##name) real_##name = (type)dlsym(RTLD_NEXT, #name)

// Wraps a call that answers -1 and errno: KIND, folder descriptor and name for the log.
#define INTERCEPT(kind, dirFd, name, call)  \
  do {                                      \
    int error_ = Strike(kind, dirFd, name); \
    if (error_) {                           \
      errno = error_;                       \
      return -1;                            \
    }                                       \
    __typeof__(call) result_ = call;        \
    int saved_ = errno;                     \
    Removed(kind, dirFd, name, result_);    \
    Made(kind, dirFd, name);                \
    errno = saved_;                         \
    return result_;                         \
  } while (0)

#define OPEN_MODE(flags)                   \
  mode_t mode = 0;                         \
  if ((flags) & (O_CREAT | __O_TMPFILE)) { \
    va_list args;                          \
    va_start(args, flags);                 \
    mode = va_arg(args, mode_t);           \
    va_end(args);                          \
  }

typedef int (*OpenFn)(const char*, int, ...);
typedef int (*OpenAtFn)(int, const char*, int, ...);

int open(const char* path, int flags, ...) {
  OPEN_MODE(flags);
  REAL(open, OpenFn);
  INTERCEPT(kOpen, AT_FDCWD, path, real_open(path, flags, mode));
}
int open64(const char* path, int flags, ...) {
  OPEN_MODE(flags);
  REAL(open64, OpenFn);
  INTERCEPT(kOpen, AT_FDCWD, path, real_open64(path, flags, mode));
}
int openat(int dir, const char* path, int flags, ...) {
  OPEN_MODE(flags);
  REAL(openat, OpenAtFn);
  INTERCEPT(kOpen, dir, path, real_openat(dir, path, flags, mode));
}
int openat64(int dir, const char* path, int flags, ...) {
  OPEN_MODE(flags);
  REAL(openat64, OpenAtFn);
  INTERCEPT(kOpen, dir, path, real_openat64(dir, path, flags, mode));
}

typedef ssize_t (*ReadFn)(int, void*, size_t);
typedef ssize_t (*PreadFn)(int, void*, size_t, off_t);
typedef ssize_t (*WriteFn)(int, const void*, size_t);
typedef ssize_t (*PwriteFn)(int, const void*, size_t, off_t);

#define ON_FILE(fd, kind, call)    \
  do {                             \
    if ((fd) <= 2) return call;    \
    INTERCEPT(kind, fd, "", call); \
  } while (0)

ssize_t read(int fd, void* buffer, size_t size) {
  REAL(read, ReadFn);
  ON_FILE(fd, kRead, real_read(fd, buffer, size));
}
ssize_t pread(int fd, void* buffer, size_t size, off_t offset) {
  REAL(pread, PreadFn);
  ON_FILE(fd, kRead, real_pread(fd, buffer, size, offset));
}
ssize_t pread64(int fd, void* buffer, size_t size, off_t offset) {
  REAL(pread64, PreadFn);
  ON_FILE(fd, kRead, real_pread64(fd, buffer, size, offset));
}
ssize_t write(int fd, const void* buffer, size_t size) {
  REAL(write, WriteFn);
  ON_FILE(fd, kWrite, real_write(fd, buffer, size));
}
ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
  REAL(pwrite, PwriteFn);
  ON_FILE(fd, kWrite, real_pwrite(fd, buffer, size, offset));
}
ssize_t pwrite64(int fd, const void* buffer, size_t size, off_t offset) {
  REAL(pwrite64, PwriteFn);
  ON_FILE(fd, kWrite, real_pwrite64(fd, buffer, size, offset));
}

typedef ssize_t (*CopyFn)(int, off_t*, int, off_t*, size_t, unsigned);
ssize_t copy_file_range(int in, off_t* inOffset, int out, off_t* outOffset, size_t size,
                        unsigned flags) {
  REAL(copy_file_range, CopyFn);
  INTERCEPT(kCopy, out, "", real_copy_file_range(in, inOffset, out, outOffset, size, flags));
}

typedef int (*FdFn)(int);
int fsync(int fd) {
  REAL(fsync, FdFn);
  INTERCEPT(kFsync, fd, "", real_fsync(fd));
}
int fdatasync(int fd) {
  REAL(fdatasync, FdFn);
  INTERCEPT(kFsync, fd, "", real_fdatasync(fd));
}

typedef int (*RenameFn)(const char*, const char*);
typedef int (*RenameAtFn)(int, const char*, int, const char*);
typedef int (*RenameAt2Fn)(int, const char*, int, const char*, unsigned);
int rename(const char* from, const char* to) {
  REAL(rename, RenameFn);
  INTERCEPT(kRename, AT_FDCWD, from, real_rename(from, to));
}
int renameat(int fromDir, const char* from, int toDir, const char* to) {
  REAL(renameat, RenameAtFn);
  INTERCEPT(kRename, fromDir, from, real_renameat(fromDir, from, toDir, to));
}
int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
  REAL(renameat2, RenameAt2Fn);
  INTERCEPT(kRename, fromDir, from, real_renameat2(fromDir, from, toDir, to, flags));
}

typedef int (*PathFn)(const char*);
typedef int (*UnlinkAtFn)(int, const char*, int);
int unlink(const char* path) {
  REAL(unlink, PathFn);
  INTERCEPT(kUnlink, AT_FDCWD, path, real_unlink(path));
}
int unlinkat(int dir, const char* path, int flags) {
  REAL(unlinkat, UnlinkAtFn);
  INTERCEPT(kUnlink, dir, path, real_unlinkat(dir, path, flags));
}
int rmdir(const char* path) {
  REAL(rmdir, PathFn);
  INTERCEPT(kUnlink, AT_FDCWD, path, real_rmdir(path));
}

typedef int (*MkdirFn)(const char*, mode_t);
typedef int (*MkdirAtFn)(int, const char*, mode_t);
int mkdir(const char* path, mode_t mode) {
  REAL(mkdir, MkdirFn);
  INTERCEPT(kMkdir, AT_FDCWD, path, real_mkdir(path, mode));
}
int mkdirat(int dir, const char* path, mode_t mode) {
  REAL(mkdirat, MkdirAtFn);
  INTERCEPT(kMkdir, dir, path, real_mkdirat(dir, path, mode));
}

typedef int (*FchmodFn)(int, mode_t);
typedef int (*FchmodAtFn)(int, const char*, mode_t, int);
typedef int (*UtimensAtFn)(int, const char*, const struct timespec*, int);
typedef int (*FutimensFn)(int, const struct timespec*);
int fchmod(int fd, mode_t mode) {
  REAL(fchmod, FchmodFn);
  INTERCEPT(kAttr, fd, "", real_fchmod(fd, mode));
}
int fchmodat(int dir, const char* path, mode_t mode, int flags) {
  REAL(fchmodat, FchmodAtFn);
  INTERCEPT(kAttr, dir, path, real_fchmodat(dir, path, mode, flags));
}
int utimensat(int dir, const char* path, const struct timespec times[2], int flags) {
  REAL(utimensat, UtimensAtFn);
  INTERCEPT(kAttr, dir, path, real_utimensat(dir, path, times, flags));
}
int futimens(int fd, const struct timespec times[2]) {
  REAL(futimens, FutimensFn);
  INTERCEPT(kAttr, fd, "", real_futimens(fd, times));
}

// The listing calls answer NULL and errno; readdir's end of folder is NULL with errno unset.
#define INTERCEPT_POINTER(dirFd, name, call) \
  do {                                       \
    int error_ = Strike(kDir, dirFd, name);  \
    if (error_) {                            \
      errno = error_;                        \
      return NULL;                           \
    }                                        \
    __typeof__(call) result_ = call;         \
    int saved_ = errno;                      \
    Made(kDir, dirFd, name);                 \
    errno = saved_;                          \
    return result_;                          \
  } while (0)

typedef DIR* (*OpendirFn)(const char*);
typedef DIR* (*FdopendirFn)(int);
typedef struct dirent* (*ReaddirFn)(DIR*);
typedef struct dirent64* (*Readdir64Fn)(DIR*);
DIR* opendir(const char* path) {
  REAL(opendir, OpendirFn);
  INTERCEPT_POINTER(AT_FDCWD, path, real_opendir(path));
}
DIR* fdopendir(int fd) {
  REAL(fdopendir, FdopendirFn);
  INTERCEPT_POINTER(fd, "", real_fdopendir(fd));
}
struct dirent* readdir(DIR* dir) {
  REAL(readdir, ReaddirFn);
  INTERCEPT_POINTER(dirfd(dir), "", real_readdir(dir));
}
struct dirent64* readdir64(DIR* dir) {
  REAL(readdir64, Readdir64Fn);
  INTERCEPT_POINTER(dirfd(dir), "", real_readdir64(dir));
}

typedef int (*StatvfsFn)(const char*, struct statvfs*);
typedef int (*FstatvfsFn)(int, struct statvfs*);
typedef int (*Statvfs64Fn)(const char*, struct statvfs64*);
typedef int (*Fstatvfs64Fn)(int, struct statvfs64*);
int statvfs(const char* path, struct statvfs* info) {
  REAL(statvfs, StatvfsFn);
  INTERCEPT(kStatvfs, AT_FDCWD, path, real_statvfs(path, info));
}
int statvfs64(const char* path, struct statvfs64* info) {
  REAL(statvfs64, Statvfs64Fn);
  INTERCEPT(kStatvfs, AT_FDCWD, path, real_statvfs64(path, info));
}
int fstatvfs(int fd, struct statvfs* info) {
  REAL(fstatvfs, FstatvfsFn);
  INTERCEPT(kStatvfs, fd, "", real_fstatvfs(fd, info));
}
int fstatvfs64(int fd, struct statvfs64* info) {
  REAL(fstatvfs64, Fstatvfs64Fn);
  INTERCEPT(kStatvfs, fd, "", real_fstatvfs64(fd, info));
}
