/*
 * Opens a run's target folder and its mirror as held descriptors and records each one's device and
 * inode. The mirror is opened by name through the target's descriptor; a missing one stays at -1
 * until AdoptMirror. InPlace and BackupStillInPlace compare fresh stats of the paths with those
 * identities, and RunOrOwnFolders splits a lone pass's working path into parent and leaf.
 */
#include "engine/backup_folders.h"

#include <cerrno>
#include <cstring>

#include "engine/engine_context.h"
#include "engine/long_path.h"
#include "engine/versions/folder_at.h"
#include "platform/file_system.h"
#include "util/paths.h"

namespace vw {

std::optional<FolderIdentity> IdentityOf(int fd) {
  fs::FileStat st;
  if (fd < 0 || fs::StatOpen(fd, &st) != 0) return std::nullopt;
  return FolderIdentity{st.st_dev, st.st_ino};
}

UniqueFd DuplicateFolder(int fd) {
  return UniqueFd(fd < 0 ? -1 : fs::Duplicate(fd));
}

UniqueFd ReopenFolderReadable(int fd) {
  return UniqueFd(fd < 0 ? -1 : fs::OpenFolderForListing(fd));
}

std::string MirrorFailureText(const BackupFoldersOpening& opening, const std::string& mirrorPath) {
  if (opening.failure == BackupFoldersOpening::Failure::MirrorNoFolder)
    return mirrorPath + ": is a link or a file, not a folder";
  return mirrorPath + ": " + opening.reason;
}

BackupFoldersOpening BackupFolders::Open(const std::string& target, const std::string& mirrorName) {
  BackupFoldersOpening opening;
  BackupFolders folders;
  folders.targetPath_ = target;
  // Trailing separators are dropped but a lone "/" is kept, so "/data//" becomes "/data" and the
  // root case below avoids a doubled separator.
  while (folders.targetPath_.size() > 1 && folders.targetPath_.back() == '/')
    folders.targetPath_.pop_back();
  folders.mirrorName_ = mirrorName;
  folders.mirrorPath_ = mirrorName.empty() ? folders.targetPath_
                        : folders.targetPath_ == "/"
                            ? "/" + mirrorName
                            : folders.targetPath_ + kPathDelim + mirrorName;
  folders.target_ = OpenDirectoryLong(folders.targetPath_);
  const std::optional<FolderIdentity> targetId = IdentityOf(folders.target_.get());
  if (!targetId) {
    opening.failure = BackupFoldersOpening::Failure::Target;
    // A zero errno is reported as ENOENT, so the reason never reads as the text of success.
    opening.reason = std::strerror(errno ? errno : ENOENT);
    return opening;
  }
  folders.targetId_ = *targetId;
  if (mirrorName.empty()) {
    folders.mirror_ = DuplicateFolder(folders.target_.get());
    folders.mirrorId_ = *targetId;
  } else {
    folders.mirror_ = OpenFolderAt(folders.target_.get(), mirrorName);
    // ENOENT is no failure: the mirror does not exist yet and stays -1 until AdoptMirror; ENOTDIR
    // and ELOOP mean the name is a file or a link.
    if (!folders.mirror_ && errno != ENOENT) {
      const int error = errno;
      opening.failure = error == ENOTDIR || error == ELOOP
                            ? BackupFoldersOpening::Failure::MirrorNoFolder
                            : BackupFoldersOpening::Failure::Mirror;
      opening.reason = std::strerror(error);
      return opening;
    }
    if (folders.mirror_)
      folders.mirrorId_ = IdentityOf(folders.mirror_.get()).value_or(FolderIdentity{});
  }
  opening.folders.emplace(std::move(folders));
  return opening;
}

void BackupFolders::AdoptMirror(UniqueFd made) {
  mirror_ = std::move(made);
  mirrorId_ = IdentityOf(mirror_.get()).value_or(FolderIdentity{});
}

bool BackupFolders::InPlace() const {
  fs::FileStat st;
  if (!StatLong(targetPath_, st, false) || FolderIdentity{st.st_dev, st.st_ino} != targetId_)
    return false;
  if (mirrorName_.empty() || !mirror_) return true;
  // The mirror's name is looked up through the held target descriptor and must still be a folder
  // with the recorded identity.
  return fs::StatAt(target_.get(), mirrorName_, &st) == 0 && S_ISDIR(st.st_mode) &&
         FolderIdentity{st.st_dev, st.st_ino} == mirrorId_;
}

BackupFolders* RunOrOwnFolders(EngineContext& context, const std::string& workingPath,
                               BackupFoldersOpening& own) {
  if (context.folders) return context.folders;
  std::string leaf;
  std::string path = workingPath;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  const std::size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash + 1 < path.size()) {
    leaf = path.substr(slash + 1);
    path.erase(slash == 0 ? 1 : slash);
  }
  own = BackupFolders::Open(path, leaf);
  return own.folders ? &*own.folders : nullptr;
}

bool BackupStillInPlace(EngineContext& context) {
  if (!context.folders) return true;
  // Once the backup is lost, the line is not logged again and every later check fails at once.
  if (context.backupLost) return false;
  if (context.folders->InPlace()) return true;
  context.backupLost = true;
  context.Log("..backup folder [" + context.folders->MirrorPath() +
              "] was moved or replaced.. Stopping.");
  return false;
}

}  // namespace vw
