#pragma once
// Changes below the working folder of a run. Every folder is opened from the working
// folder's descriptor one name at a time without following links, and what is missing is
// made. A link met where a folder belongs is removed, never followed; an entry of the other
// kind than the source has (a file where the source has a folder, a folder where it has a
// file) is removed under synchronize and refused without it. The working folder itself is
// never removed.

#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_context.h"
#include "util/unique_fd.h"

namespace vw {

class MirrorWriter {
 public:
  // `mirrorRoot`: the working folder as the file system resolves it.
  MirrorWriter(EngineContext& context, const std::string& mirrorRoot);

  enum class Folder { Opened, Created, Failed };
  // Opens the folder `relative` ("" or "a/b/") below the working folder, making what is
  // missing. `fd` stays valid until the next call; after Failed, `error` holds the errno.
  Folder Open(std::string_view relative, int& fd, int& error);
  // Makes way for the file `leaf` in the open folder `fd`; `path` names it in lines.
  bool ClearForFile(int fd, const std::string& leaf, const std::string& path);

 private:
  // Opens (or makes) `name` in `parent`; `path` is its full name. Obstacles are removed only
  // below the working folder (`below`).
  UniqueFd OpenLevel(int parent, const std::string& name, const std::string& path, bool below,
                     bool& created, int& error);
  bool RemoveObstacle(int parent, const std::string& name, const std::string& path);

  EngineContext& context_;
  std::string rootPath_;            // without a trailing separator
  std::vector<std::string> names_;  // the folder open now, below the working folder
  std::vector<UniqueFd> fds_;       // fds_[0] the working folder, fds_[k] names_[k - 1]
};

}  // namespace vw
