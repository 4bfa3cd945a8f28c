#include "util/remove_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

#include "util/unique_fd.h"

namespace vw {

namespace {

// Removes the entries of the open folder `dirFd`. Working relative to descriptors keeps a
// folder swapped for a link meanwhile from redirecting the removal elsewhere.
bool RemoveContents(int dirFd) {
  std::vector<std::string> names;
  {
    UniqueFd listFd(dup(dirFd));
    if (!listFd.valid()) return false;
    UniqueDir dir(fdopendir(listFd.get()));
    if (!dir) return false;
    listFd.release();  // now owned by the directory stream
    while (const dirent* entry = readdir(dir.get())) {
      if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
      names.emplace_back(entry->d_name);
    }
  }
  bool ok = true;
  for (const std::string& name : names) {
    struct stat st {};
    if (fstatat(dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      ok = false;
      continue;
    }
    if (S_ISDIR(st.st_mode)) {
      UniqueFd child(openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!child.valid() || !RemoveContents(child.get())) ok = false;
      child.reset();
      if (unlinkat(dirFd, name.c_str(), AT_REMOVEDIR) != 0) ok = false;
    } else if (unlinkat(dirFd, name.c_str(), 0) != 0) {
      ok = false;
    }
  }
  return ok;
}

}  // namespace

bool RemoveTree(const std::string& path) {
  struct stat st {};
  if (path.empty() || lstat(path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode)) return unlink(path.c_str()) == 0;
  UniqueFd dir(open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  const bool emptied = dir.valid() && RemoveContents(dir.get());
  dir.reset();
  return rmdir(path.c_str()) == 0 && emptied;
}

}  // namespace vw
