#pragma once
// Deletion for good of a file, a symbolic link or a folder with everything in it. Never
// follows a symbolic link: a link is removed as a link, also one inside the folder. The work
// goes through descriptors from the top folder down, so a folder swapped for a link meanwhile
// cannot redirect it, and trees deeper than the path limit are removed as well.

#include <string>

namespace vw {

// Removes the entry `name` of the open folder `parent` (or, with fs::kWorkingFolder, the path
// `name`). Goes on after a failure; true when nothing is left, also when nothing was there.
[[nodiscard]] bool RemoveTreeAt(int parent, const std::string& name);

// The same for a path; false when nothing is at `path`.
[[nodiscard]] bool RemoveTree(const std::string& path);

}  // namespace vw
