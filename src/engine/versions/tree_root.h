#pragma once
// A folder tree the restore reads from or writes to: a base folder opened by name as the
// user or the item gives it, and below it only names opened one at a time without following
// links.

#include <string>
#include <vector>

#include "util/unique_fd.h"

namespace vw {

struct TreeRoot {
  std::string base;
  std::vector<std::string> below;  // names between the base and the tree's top

  // The folder `names` below the top (O_PATH); invalid with errno set when it is missing or
  // a level is not a folder.
  UniqueFd Open(const std::vector<std::string>& names) const;
  std::string PathOf(const std::vector<std::string>& names) const;
};

// `names` without its last name.
std::vector<std::string> ParentNames(const std::vector<std::string>& names);

}  // namespace vw
