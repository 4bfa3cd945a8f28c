/*
 * Checks and prepares the installer's folder through the platform file-system layer. The walk up
 * from the real path tests each folder's owner, sticky bit and write bits. The private folder is
 * created or reused, then judged through an open descriptor before its mode is set.
 */
#include "update/installer_folder.h"

#include <cerrno>
#include <cstring>

#include "platform/file_system.h"
#include "util/unique_fd.h"

namespace vw {

bool OnlyOwnerCanChange(const std::string& folder) {
  std::string path;
  if (fs::RealPath(folder, path) != 0) return false;
  const fs::UserId user = fs::EffectiveUser();
  const fs::GroupId group = fs::EffectiveGroup();
  for (;;) {
    fs::FileStat info{};
    if (fs::StatPathNoFollow(path, &info) != 0 || !S_ISDIR(info.st_mode)) return false;
    if (info.st_uid != user && info.st_uid != 0) return false;
    const bool sticky = (info.st_mode & S_ISVTX) != 0;
    if (!sticky && (info.st_mode & S_IWOTH) != 0) return false;
    // A folder that is not sticky fails when others may write to it, or when a group other than
    // our effective group may.
    if (!sticky && (info.st_mode & S_IWGRP) != 0 && info.st_gid != group) return false;
    if (path == "/") return true;
    const std::size_t slash = path.find_last_of('/');
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
}

Status MakePrivateFolder(const std::string& folder) {
  if (fs::MakeFolder(folder, 0700) != 0 && errno != EEXIST) return Error(std::strerror(errno));
  // Never through a link put in the folder's place.
  UniqueFd fd(fs::OpenFolderAt(fs::kWorkingFolder, folder));
  // The second open is tried only when the first worked; a failure of either is caught by the
  // valid() test below.
  if (fd) fd = UniqueFd(fs::OpenFolderForListing(fd.get()));
  fs::FileStat info{};
  if (!fd.valid() || fs::StatOpen(fd.get(), &info) != 0) return Error(std::strerror(errno));
  if (info.st_uid != fs::EffectiveUser()) return Error("owned by another user");
  // The mask 07777 takes in setuid, setgid and the sticky bit, so 0700 with any of those set is
  // also reset to 0700.
  if ((info.st_mode & 07777) == 0700 || fs::SetMode(fd.get(), 0700) == 0) return {};
  return Error(std::strerror(errno));
}

}  // namespace vw
