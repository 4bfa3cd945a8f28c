#include "engine/versions/folder_at.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/long_path.h"
#include "engine/mirror_modes.h"

namespace vw {

UniqueFd OpenFolderAt(int parent, const std::string& name) {
  UniqueFd fd(openat(parent, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st;
  // O_PATH with O_NOFOLLOW opens a link itself; only a folder will do.
  if (fd && (fstat(fd.get(), &st) != 0 || !S_ISDIR(st.st_mode))) {
    fd.reset();
    errno = ENOTDIR;
  }
  return fd;
}

UniqueFd OpenFolderBelow(const std::string& base, const std::vector<std::string>& names) {
  UniqueFd fd = OpenDirectoryLong(base);
  for (const std::string& name : names) {
    if (!fd) break;
    fd = OpenFolderAt(fd.get(), name);
  }
  return fd;
}

Result<UniqueFd> MakeNewFolderAt(int parent, const std::string& name, const struct stat& like) {
  if (mkdirat(parent, name.c_str(), 0700) != 0) return Error(errno, std::strerror(errno));
  UniqueFd fd = OpenFolderAt(parent, name);
  if (!fd) return Error(std::strerror(errno));
  // The folder stands: an owner or bits that cannot be set leave it private, which loses
  // nothing kept in it.
  struct stat made;
  if (fstat(fd.get(), &made) != 0) return fd;
  if (geteuid() == 0 && (made.st_uid != like.st_uid || made.st_gid != like.st_gid) &&
      fchownat(parent, name.c_str(), like.st_uid, like.st_gid, AT_SYMLINK_NOFOLLOW) == 0) {
    made.st_uid = like.st_uid;
    made.st_gid = like.st_gid;
  }
  fchmodat(parent, name.c_str(), MirrorFolderMode(like, made.st_uid, made.st_gid),
           AT_SYMLINK_NOFOLLOW);
  return fd;
}

Result<UniqueFd> MakeFolderAt(int parent, const std::string& name, const struct stat& like) {
  UniqueFd fd = OpenFolderAt(parent, name);
  if (fd) return fd;
  if (errno != ENOENT) return Error(std::strerror(errno));
  Result<UniqueFd> made = MakeNewFolderAt(parent, name, like);
  // Made by another meanwhile: it will do as well.
  if (made.errorCode() == EEXIST) {
    fd = OpenFolderAt(parent, name);
    if (!fd) return Error(std::strerror(errno));
    return fd;
  }
  return made;
}

Result<std::vector<std::string>> ReadFolderNames(int folder) {
  UniqueFd fd(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  UniqueDir dir(fd ? fdopendir(fd.get()) : nullptr);
  if (!dir) return Error(std::strerror(errno));
  fd.release();  // owned by the directory stream now
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* entry = readdir(dir.get())) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
    errno = 0;
  }
  if (errno != 0) return Error(std::strerror(errno));
  std::sort(names.begin(), names.end());
  return names;
}

int RenameNoReplace(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
  if (renameat2(fromFolder, from.c_str(), toFolder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  // A file system without the flag: look first (the versions store and a restore's new
  // entries are no place others race for).
  struct stat st;
  if (fstatat(toFolder, to.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return renameat(fromFolder, from.c_str(), toFolder, to.c_str()) == 0 ? 0 : errno;
}

}  // namespace vw
