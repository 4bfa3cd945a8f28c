#pragma once
// Deletion for good of a file, a symbolic link or a folder with everything in it.

#include <string>

namespace vw {

// Never follows a symbolic link: a link is removed as a link, also one inside the folder.
// Goes on after a failure and answers false when anything was left behind.
bool RemoveTree(const std::string& path);

}  // namespace vw
