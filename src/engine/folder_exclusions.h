#pragma once
// The folders a listing of a backup item's trees leaves out with all they hold: the
// program's own versions folder, by its exact name wherever it stands, and the folders the
// user excluded. An exclusion is a mask ("*" and "?", letter case ignored): without a "/" it
// matches a folder's name wherever the folder stands (".cache", "build*"), with one the
// folder's path below the listed root, joined with "/" (".local/share/Trash", "*/build"). A
// folder left out is not part of the listing of either tree, so a synchronized run neither
// copies it nor deletes its copy already in the backup.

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
  std::vector<FilePattern> names_;  // masks without a "/"
  std::vector<FilePattern> paths_;  // masks with one
};

}  // namespace vw
