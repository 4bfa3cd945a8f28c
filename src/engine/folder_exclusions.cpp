/*
 * Sorts the masks once into name masks and path masks, then answers for each folder whether the
 * listing skips it.
 */
#include "engine/folder_exclusions.h"

#include "engine/versions/versions_place.h"

namespace vw {

FolderExclusions::FolderExclusions(const std::vector<std::string>* masks) {
  if (!masks) return;
  for (std::string mask : *masks) {
    // "build/" names the folder build, as a folder is usually written.
    while (!mask.empty() && mask.back() == '/') mask.pop_back();
    // A mask of only slashes, such as "/", ends up empty and excludes nothing.
    if (mask.empty()) continue;
    (mask.find('/') == std::string::npos ? names_ : paths_).emplace_back(mask);
  }
}

bool FolderExclusions::LeavesOut(const std::string& parent, const std::string& name) const {
  if (name == kVersionsFolderName) return true;
  for (const FilePattern& pattern : names_)
    if (pattern.Matches(name)) return true;
  // The joined path is built only when a path mask exists, sparing a string per folder otherwise.
  if (paths_.empty()) return false;
  const std::string path = parent + name;
  for (const FilePattern& pattern : paths_)
    if (pattern.Matches(path)) return true;
  return false;
}

}  // namespace vw
