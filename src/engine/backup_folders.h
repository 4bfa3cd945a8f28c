#pragma once
// The item's target folder and its mirror (the working folder), opened once and held: a run
// reaches its backup through these descriptors only, from its first listing to its last
// pruning, so a folder swapped for a link meanwhile cannot lead it elsewhere. The paths are
// kept to name the folders in lines, and to tell whether they still lead to the held folders.

#include <optional>
#include <string>

#include "platform/file_system.h"
#include "util/unique_fd.h"

namespace vw {

struct EngineContext;

// A folder's identity on its file system.
struct FolderIdentity {
  fs::DeviceId device = 0;
  fs::InodeId inode = 0;
  bool operator==(const FolderIdentity&) const = default;
};

// The identity of the open folder `fd`; none when it cannot be read.
std::optional<FolderIdentity> IdentityOf(int fd);
// A new descriptor of the open folder `fd` (O_PATH), for a walk that replaces it level by level.
UniqueFd DuplicateFolder(int fd);
// The same folder opened for reading (listing, changing its owner and bits).
UniqueFd ReopenFolderReadable(int fd);

struct BackupFoldersOpening;

class BackupFolders {
 public:
  // Opens `target` as the file system resolves it (a link the user typed to it is followed,
  // this once) and its entry `mirrorName` without following a link; an empty name makes the
  // target itself the mirror. A mirror that is not there yet is no failure: the writer that
  // makes it hands it over (AdoptMirror).
  static BackupFoldersOpening Open(const std::string& target, const std::string& mirrorName);

  int Target() const { return target_.get(); }
  // The mirror's descriptor, -1 while it does not exist.
  int Mirror() const { return mirror_.get(); }
  const std::string& TargetPath() const { return targetPath_; }
  // The mirror's full name, without a trailing separator.
  const std::string& MirrorPath() const { return mirrorPath_; }
  const std::string& MirrorName() const { return mirrorName_; }

  // Holds `made` as the mirror: the folder a writer made at the mirror's name in the target.
  void AdoptMirror(UniqueFd made);

  // True while the target's path still leads to the held target and the mirror's name in it
  // to the held mirror: false once either was moved away, unmounted or replaced.
  bool InPlace() const;

 private:
  BackupFolders() = default;

  UniqueFd target_, mirror_;
  FolderIdentity targetId_, mirrorId_;
  std::string targetPath_, mirrorPath_, mirrorName_;
};

// What opening the folders found.
struct BackupFoldersOpening {
  enum class Failure { None, Target, MirrorNoFolder, Mirror };
  Failure failure = Failure::None;
  std::string reason;  // the errno's text of a failure
  std::optional<BackupFolders> folders;
};

// "<path>: <why>" for folders that could not be opened: the target's or the mirror's reason,
// the mirror named by `mirrorPath`.
std::string MirrorFailureText(const BackupFoldersOpening& opening, const std::string& mirrorPath);

// The run's folders; for a pass called on its own, the working folder `workingPath` (and the
// folder that holds it) opened into `own`. None when they cannot be opened.
BackupFolders* RunOrOwnFolders(EngineContext& context, const std::string& workingPath,
                               BackupFoldersOpening& own);

// False once the run's backup folder is no longer where the run found it; the first time,
// the line that says so is logged and the context marks the run's backup as lost (the passes
// stop). True when the context holds no folders.
bool BackupStillInPlace(EngineContext& context);

}  // namespace vw
