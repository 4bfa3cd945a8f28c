#pragma once
// The permission bits a mirrored file or folder gets: its source's, never wider. Set-user-ID
// and set-group-ID bits stay only where the copy also has the source's owner and group; a
// folder keeps its owner's read, write and search bits when the run is not root, so later
// runs can still keep it up to date.

#include "platform/file_system.h"

namespace vw {

inline fs::FileMode MirrorFileMode(const fs::FileStat& source, fs::UserId copyOwner,
                                   fs::GroupId copyGroup) {
  fs::FileMode mode = source.st_mode & 07777;
  if (copyOwner != source.st_uid || copyGroup != source.st_gid) mode &= ~(S_ISUID | S_ISGID);
  return mode;
}

inline fs::FileMode MirrorFolderMode(const fs::FileStat& source, fs::UserId copyOwner,
                                     fs::GroupId copyGroup) {
  fs::FileMode mode = MirrorFileMode(source, copyOwner, copyGroup);
  if (fs::EffectiveUser() != 0) mode |= S_IRWXU;
  return mode;
}

}  // namespace vw
