#include "util/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <random>

#include "util/unique_fd.h"

namespace vw {
namespace {

FlushToDisk flushToDisk = ::fsync;

Error Failure(const std::string& what, int err) {
  return Error(what + ": " + std::strerror(err));
}

std::string FolderOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file the rename must replace: the target of a symbolic link, so the link survives.
std::string ResolveTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  if (::realpath(path.c_str(), resolved)) return resolved;
  return path;
}

// Creates a new, empty temporary file beside `target`; the umask applies to its mode.
UniqueFd CreateTemporary(const std::string& target, std::string& tempPath, int& err) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::string base = FolderOf(target) + "/." + target.substr(target.rfind('/') + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = base + ".tmp-" + std::to_string(random() % 1000000000ULL);
    int fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) return UniqueFd(fd);
    if (errno != EEXIST) break;
  }
  err = errno;
  return UniqueFd();
}

bool WriteAll(int fd, const std::string& content) {
  const char* data = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

FlushToDisk SetFlushToDiskForTesting(FlushToDisk flush) {
  const FlushToDisk previous = flushToDisk;
  flushToDisk = flush ? flush : ::fsync;
  return previous;
}

Status WriteFileAtomically(const std::string& path, const std::string& content) {
  const std::string target = ResolveTarget(path);
  std::string tempPath;
  int err = 0;
  UniqueFd fd = CreateTemporary(target, tempPath, err);
  if (!fd) return Failure("cannot create a temporary file beside " + target, err);

  struct stat old {};
  if (::stat(target.c_str(), &old) == 0) {
    // Keep the old file's permission bits and, where allowed, its owner. Neither is checked:
    // the new file then has the mode the umask gives, which is what a new file gets anyway.
    ::fchmod(fd.get(), old.st_mode & 07777);
    if (old.st_uid != ::geteuid() || old.st_gid != ::getegid())
      if (::fchown(fd.get(), old.st_uid, old.st_gid) != 0) { /* not ours to change */
      }
  }

  bool ok = WriteAll(fd.get(), content) && flushToDisk(fd.get()) == 0;
  err = errno;
  if (ok) {
    ok = fd.close();
    err = errno;
  }
  if (ok) {
    ok = ::rename(tempPath.c_str(), target.c_str()) == 0;
    err = errno;
  }
  if (!ok) {
    fd.reset();
    ::unlink(tempPath.c_str());
    return Failure("cannot write " + target, err);
  }
  // Make the rename itself durable. The content is already safe on disk, so a folder that
  // cannot be flushed does not fail the write.
  UniqueFd folder(::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folder) ::fsync(folder.get());
  return {};
}

}  // namespace vw
