/*
 * Removes a tree depth-first through folder descriptors: each folder is opened relative to its
 * parent, listed in full, emptied by recursion, then closed and removed from its parent.
 */
#include "util/remove_tree.h"

#include <cerrno>
#include <vector>

#include "platform/file_system.h"
#include "util/unique_fd.h"

namespace vw {

bool RemoveTreeAt(int parent, const std::string& name) {
  fs::FileStat st{};
  if (fs::StatAt(parent, name, &st) != 0) return errno == ENOENT;
  if (!S_ISDIR(st.st_mode)) return fs::RemoveFileAt(parent, name) == 0;
  UniqueFd fd(fs::OpenFolderAt(parent, name));
  if (!fd) return false;
  // Every name first: removing entries while the listing reads on may skip some.
  std::vector<fs::FolderEntry> entries;
  if (fs::ReadFolderEntries(fd.get(), entries) != 0 && entries.empty()) return false;
  bool emptied = true;
  // The recursive call comes first so the && never skips it; one failed entry still leaves the
  // rest removed.
  for (const fs::FolderEntry& entry : entries)
    emptied = RemoveTreeAt(fd.get(), entry.name) && emptied;
  fd.reset();
  return fs::RemoveFolderAt(parent, name) == 0 && emptied;
}

bool RemoveTree(const std::string& path) {
  fs::FileStat st{};
  if (path.empty() || fs::StatPathNoFollow(path, &st) != 0) return false;
  return RemoveTreeAt(fs::kWorkingFolder, path);
}

}  // namespace vw
