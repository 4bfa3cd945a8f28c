#include "util/remove_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "util/unique_fd.h"

namespace vw {

bool RemoveTreeAt(int parent, const std::string& name) {
  struct stat st {};
  if (fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return unlinkat(parent, name.c_str(), 0) == 0;
  UniqueFd fd(openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) return false;
  UniqueDir dir(fdopendir(fd.get()));
  if (!dir) return false;
  fd.release();  // now owned by the directory stream
  // Every name first: removing entries while the stream reads on may skip some.
  std::vector<std::string> names;
  while (const dirent* entry = readdir(dir.get())) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
  }
  bool emptied = true;
  for (const std::string& entry : names) emptied = RemoveTreeAt(dirfd(dir.get()), entry) && emptied;
  dir.reset();
  return unlinkat(parent, name.c_str(), AT_REMOVEDIR) == 0 && emptied;
}

bool RemoveTree(const std::string& path) {
  struct stat st {};
  if (path.empty() || lstat(path.c_str(), &st) != 0) return false;
  return RemoveTreeAt(AT_FDCWD, path);
}

}  // namespace vw
