#pragma once
// Changes below the working folder of a run. Every folder is opened from the working
// folder's descriptor (held by the run) one name at a time without following links, and what is
// missing is made (private first, then with the source folder's permission bits). A link met where
// a folder belongs is removed, never followed; an entry of the other kind than the source has (a
// file where the source has a folder, a folder where it has a file) is removed under synchronize
// (moved to the run's versions when it keeps them) and refused without it. The working folder
// itself is never removed, and a link at its name is refused, never followed.

#include <string>
#include <string_view>
#include <vector>

#include "engine/backup_folders.h"
#include "engine/engine_context.h"
#include "platform/file_system.h"
#include "util/result.h"
#include "util/unique_fd.h"

namespace vw {

class MirrorWriter {
 public:
  // `folders`: the target and the working folder (made here when missing), none when they
  // could not be opened; `sourceRoot`: the source folder whose folders lend their permission
  // bits to the folders made here.
  MirrorWriter(EngineContext& context, BackupFolders* folders, const std::string& sourceRoot);

  // A folder Open reached: its descriptor stays valid until the next call.
  struct OpenedFolder {
    int fd = -1;
    bool created = false;  // it, or a folder on the way to it, was made
  };
  // The working folder, without a trailing separator.
  const std::string& Path() const { return rootPath_; }

  // Opens the folder `relative` ("" or "a/b/") below the working folder, making what is
  // missing. A failure is the errno's text.
  Result<OpenedFolder> Open(std::string_view relative);
  // Makes way for the file `leaf` in the open folder `fd`; `relative` is the file below the
  // working folder, `path` names it in lines. False (with its line logged) when something
  // stays in the way.
  [[nodiscard]] bool ClearForFile(int fd, const std::string& leaf, std::string_view relative,
                                  const std::string& path);

  // Gives the existing entry `leaf` of the folder `relative` ("" with an empty leaf: the
  // working folder itself) the owner (when root) and permission bits of `source`, when they
  // differ; a folder keeps what its owner needs to go on. False when they could not be set.
  [[nodiscard]] bool MatchSource(std::string_view relative, const std::string& leaf,
                                 const fs::FileStat& source, bool folder);

 private:
  // Opens (or makes, setting `created`) `name` in `parent`; `relative` is it below the working
  // folder ("a/b"), `path` its full name, `source` the source folder it mirrors. Obstacles
  // are removed only below the working folder (`below`).
  Result<UniqueFd> OpenLevel(int parent, const std::string& name, const std::string& relative,
                             const std::string& path, const std::string& source, bool below,
                             bool& created);
  [[nodiscard]] bool RemoveObstacle(int parent, const std::string& name,
                                    const std::string& relative, const std::string& path);
  // An entry of the other kind than the source's, about to go under synchronize: a run that
  // keeps versions moves it there instead (a failure's line is logged).
  enum class OtherKind { Kept, NotKept, Remove };
  OtherKind KeepOtherKind(std::string_view relative);

  // The working folder's descriptor, made when missing; never through a link.
  Result<UniqueFd> OpenRoot(bool& created);

  EngineContext& context_;
  BackupFolders* folders_;
  std::string rootPath_;    // without a trailing separator
  std::string sourceRoot_;  // with one
  std::string current_;     // the folder open now, as Open was given it
  bool currentValid_ = false;
  std::vector<std::string> names_;  // the same, name by name
  std::vector<UniqueFd> fds_;       // fds_[0] the working folder, fds_[k] names_[k - 1]
};

}  // namespace vw
