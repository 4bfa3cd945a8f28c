/*
 * Reaches a folder below a TreeRoot by putting the root's own names before the asked ones and
 * handing the whole list to OpenFolderBelow or PathBelow.
 */
#include "engine/versions/tree_root.h"

#include "engine/versions/folder_at.h"
#include "engine/versions/relative_path.h"

namespace vw {

UniqueFd TreeRoot::Open(const std::vector<std::string>& names) const {
  std::vector<std::string> all = below;
  all.insert(all.end(), names.begin(), names.end());
  return OpenFolderBelow(base, all);
}

std::string TreeRoot::PathOf(const std::vector<std::string>& names) const {
  std::vector<std::string> all = below;
  all.insert(all.end(), names.begin(), names.end());
  return PathBelow(base, all);
}

// An empty list stays empty, so the top counts as its own parent; {"a","b"} gives {"a"}.
std::vector<std::string> ParentNames(const std::vector<std::string>& names) {
  return names.empty() ? names : std::vector<std::string>(names.begin(), names.end() - 1);
}

}  // namespace vw
