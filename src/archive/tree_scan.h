#pragma once
// The folders and files below one root folder, in a fixed order (names sorted, each folder
// before its contents), with the paths the archive stores them under.

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "util/result.h"

namespace vw {

struct TreeEntry {
  std::string name;  // relative to the root, "/"-separated; folders end in "/"
  std::string fullPath;
  bool isFolder = false;
  std::int64_t size = 0;
  struct timespec mtime {};
  fs::FileMode mode = 0;
};

struct FileIdentity {
  bool valid = false;
  fs::DeviceId device = 0;
  fs::InodeId inode = 0;
};

// Lists everything below `root` (hidden entries included) but the versions folder. Symbolic
// links to files are followed; links to folders and special files are left out, so a link
// cannot loop the walk. The file `skip` names (the archive itself, when it lies inside the
// tree) is left out. Fails when a folder or an entry cannot be read.
Result<std::vector<TreeEntry>> ScanTree(const std::string& root, const FileIdentity& skip);

}  // namespace vw
