#include "util/atomic_file.h"

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/file_system.h"
#include "util/paths.h"
#include "util/unique_fd.h"

namespace vw {
namespace {

FlushToDisk flushToDisk = fs::Sync;

Error Failure(const std::string& what, int err) {
  return Error(what + ": " + std::strerror(err));
}

// "/" on both systems, and the native separator ("\\" on Windows).
constexpr char kSeparators[] = {'/', kPathDelim, '\0'};

std::string FolderOf(const std::string& path) {
  auto slash = path.find_last_of(kSeparators);
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// The file the rename must replace: the target of a symbolic link, so the link survives.
std::string ResolveTarget(const std::string& path) {
  fs::FileStat st{};
  if (fs::StatPathNoFollow(path, &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  std::string resolved;
  if (fs::RealPath(path, resolved) == 0) return resolved;
  return path;
}

// Creates a new, empty temporary file beside `target`; the umask applies to its mode.
UniqueFd CreateTemporary(const std::string& target, std::string& tempPath, int& err) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  const std::string base =
      FolderOf(target) + "/." + target.substr(target.find_last_of(kSeparators) + 1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    tempPath = base + ".tmp-" + std::to_string(random() % 1000000000ULL);
    const int fd = fs::CreateNewFile(tempPath, 0666);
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
    const ssize_t n = fs::Write(fd, data, left);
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
  flushToDisk = flush ? flush : fs::Sync;
  return previous;
}

Status WriteFileAtomically(const std::string& path, const std::string& content) {
  const std::string target = ResolveTarget(path);
  std::string tempPath;
  int err = 0;
  UniqueFd fd = CreateTemporary(target, tempPath, err);
  if (!fd) return Failure("cannot create a temporary file beside " + target, err);

  fs::FileStat old{};
  if (fs::StatPath(target, &old) == 0) {
    // Keep the old file's permission bits and, where allowed, its owner. Neither is checked:
    // the new file then has the mode the umask gives, which is what a new file gets anyway.
    (void)fs::SetMode(fd.get(), old.st_mode & 07777);
    if (old.st_uid != fs::EffectiveUser() || old.st_gid != fs::EffectiveGroup())
      if (fs::SetOwner(fd.get(), old.st_uid, old.st_gid) != 0) { /* not ours to change */
      }
  }

  bool ok = WriteAll(fd.get(), content) && flushToDisk(fd.get()) == 0;
  err = errno;
  if (ok) {
    ok = fd.close();
    err = errno;
  }
  if (ok) {
    ok = fs::RenamePath(tempPath, target, fs::RenameMode::Replace) == 0;
    err = errno;
  }
  if (!ok) {
    fd.reset();
    fs::RemoveFile(tempPath);
    return Failure("cannot write " + target, err);
  }
  // Make the rename itself durable. The content is already safe on disk, so a folder that
  // cannot be flushed does not fail the write.
  UniqueFd folder(fs::OpenFolder(FolderOf(target)));
  if (folder) folder = UniqueFd(fs::OpenFolderForListing(folder.get()));
  if (folder) fs::Sync(folder.get());
  return {};
}

}  // namespace vw
