#include "engine/versions/folder_at.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/long_path.h"
#include "engine/mirror_modes.h"

namespace vw {

UniqueFd OpenFolderAt(int parent, const std::string& name) {
  return UniqueFd(fs::OpenFolderAt(parent, name));
}

UniqueFd OpenFolderBelow(const std::string& base, const std::vector<std::string>& names) {
  UniqueFd fd = OpenDirectoryLong(base);
  for (const std::string& name : names) {
    if (!fd) break;
    fd = OpenFolderAt(fd.get(), name);
  }
  return fd;
}

Result<UniqueFd> MakeNewFolderAt(int parent, const std::string& name, const fs::FileStat& like) {
  if (fs::MakeFolderAt(parent, name, 0700) != 0) return Error(std::strerror(errno));
  UniqueFd fd = OpenFolderAt(parent, name);
  if (!fd) return Error(std::strerror(errno));
  // The folder stands: an owner or bits that cannot be set leave it private, which loses
  // nothing kept in it.
  fs::FileStat made;
  if (fs::StatOpen(fd.get(), &made) != 0) return fd;
  if (fs::EffectiveUser() == 0 && (made.st_uid != like.st_uid || made.st_gid != like.st_gid) &&
      fs::SetOwnerAt(parent, name, like.st_uid, like.st_gid) == 0) {
    made.st_uid = like.st_uid;
    made.st_gid = like.st_gid;
  }
  (void)fs::SetModeAt(parent, name, MirrorFolderMode(like, made.st_uid, made.st_gid));
  return fd;
}

Result<UniqueFd> MakeFolderAt(int parent, const std::string& name, const fs::FileStat& like) {
  UniqueFd fd = OpenFolderAt(parent, name);
  if (fd) return fd;
  if (errno != ENOENT) return Error(std::strerror(errno));
  Result<UniqueFd> made = MakeNewFolderAt(parent, name, like);
  // Made by another meanwhile: it will do as well.
  if (!made.ok() && made.error() == std::strerror(EEXIST)) {
    fd = OpenFolderAt(parent, name);
    if (!fd) return Error(std::strerror(errno));
    return fd;
  }
  return made;
}

Result<std::vector<std::string>> ReadFolderNames(int folder) {
  std::vector<fs::FolderEntry> entries;
  if (fs::ReadFolderEntries(folder, entries) != 0) return Error(std::strerror(errno));
  std::vector<std::string> names;
  names.reserve(entries.size());
  for (fs::FolderEntry& entry : entries) names.push_back(std::move(entry.name));
  std::sort(names.begin(), names.end());
  return names;
}

int RenameNoReplace(int fromFolder, const std::string& from, int toFolder, const std::string& to) {
  // Where the file system lacks the atomic form the layer looks first: the versions store and
  // a restore's new entries are no place others race for.
  return fs::RenameAt(fromFolder, from, toFolder, to, fs::RenameMode::NoReplace) == 0 ? 0 : errno;
}

}  // namespace vw
