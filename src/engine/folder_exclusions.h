#pragma once
// The folders a listing of a backup item's trees leaves out with all they hold: the
// program's own versions folder, by its exact name wherever it stands, and the folders the
// user excluded. An exclusion is a mask ("*" and "?", letter case ignored) matched against a
// folder's name or against its path below the listed root, joined with "/" (".cache",
// ".local/share/Trash", "build*"). A folder left out is not part of the listing of either
// tree, so a synchronized run neither copies it nor deletes its copy already in the backup.

#include <string>
#include <vector>

#include "util/wildcard.h"

namespace vw {

class FolderExclusions {
 public:
  explicit FolderExclusions(const std::vector<std::string>* masks);
  // `parent` is the folder's parent below the root: "" or ending in "/".
  bool LeavesOut(const std::string& parent, const std::string& name) const;

 private:
  std::vector<FilePattern> patterns_;
  bool pathMasks_ = false;  // some mask holds a "/": paths are built and tested too
};

}  // namespace vw
