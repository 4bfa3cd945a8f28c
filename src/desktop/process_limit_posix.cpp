#include "desktop/process_limit.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vw {
namespace {

// Our own real folder (not a link, not someone else's), made private when it is not yet.
bool IsOurPrivateFolder(const std::string& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) return false;
  return (st.st_mode & 077) == 0 || ::chmod(folder.c_str(), 0700) == 0;
}

std::string FallbackFolder() {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && tmp[0] == '/' ? tmp : "/tmp";
  std::string folder = base + "/vaultwick-" + std::to_string(::geteuid());
  ::mkdir(folder.c_str(), 0700);  // or it is there already: the test below decides either way
  // Whatever stands there must be our own private folder, never someone's link or folder.
  return IsOurPrivateFolder(folder) ? folder : "";
}

// A mutex name becomes a file name: no separators.
std::string LockFileName(std::string instance) {
  for (char& c : instance)
    if (c == '/' || c == '\0') c = '_';
  return instance + ".lock";
}

}  // namespace

std::string SingleInstanceLock::LockFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && runtime[0] == '/') {
    struct stat st {};
    if (::stat(runtime, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid())
      return runtime;
  }
  return FallbackFolder();
}

bool SingleInstanceLock::HeldByAnother() {
  if (lock_) return exists_ = false;  // already ours
  exists_ = true;                     // no lock at all counts as another copy
  failure_.clear();
  const std::string folder = LockFolder();
  if (folder.empty()) {
    failure_ = "no private folder for the lock";
  } else {
    const std::string path = folder + "/" + LockFileName(instance_);
    UniqueFd fd;
    do {
      fd.reset(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    } while (!fd && errno == EINTR);  // a signal is no other copy
    int locked = -1;
    if (fd) {
      do {
        locked = ::flock(fd.get(), LOCK_EX | LOCK_NB);
      } while (locked != 0 && errno == EINTR);
    }
    if (locked == 0) {
      lock_ = std::move(fd);
      exists_ = false;
    } else if (!fd || errno != EWOULDBLOCK) {
      failure_ = path + ": " + std::strerror(errno);
    }
  }
  if (exists_ && onExists) onExists(*this);
  return exists_;
}

}  // namespace vw
