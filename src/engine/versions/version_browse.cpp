#include "engine/versions/version_browse.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/fast_copy.h"
#include "engine/versions/folder_at.h"
#include "engine/versions/relative_path.h"
#include "engine/versions/version_stamp.h"

namespace vw {

TreeRoot VersionTreeRoot(const VersionsPlace& place, const std::string& stamp) {
  if (stamp.empty()) return {place.Mirror(), {}};
  TreeRoot root{place.target, {}};
  std::string error;
  SplitRelativePath(place.VersionsBelowTarget(), root.below, error);
  root.below.push_back(stamp);
  return root;
}

std::vector<std::string> RunFoldersNewestFirst(int root, const std::string& path,
                                               std::vector<std::string>& unreadable) {
  std::vector<std::string> names, stamps;
  int error = 0;
  if (!ReadFolderNames(root, names, error)) {
    unreadable.push_back(path + ": " + std::strerror(error));
    return stamps;
  }
  for (const std::string& name : names) {
    DayNumber when = 0;
    struct stat st;
    if (ReadVersionStamp(name, when) &&
        fstatat(root, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
      stamps.push_back(name);
  }
  std::sort(stamps.rbegin(), stamps.rend());
  return stamps;
}

std::vector<std::string> KeptRunStamps(const VersionsPlace& place) {
  std::vector<std::string> below, unreadable;
  std::string error;
  SplitRelativePath(place.VersionsBelowTarget(), below, error);
  UniqueFd root = OpenFolderBelow(place.target, below);
  if (!root) return {};
  return RunFoldersNewestFirst(root.get(), place.Versions(), unreadable);
}

bool ListVersionFolder(const TreeRoot& root, const std::vector<std::string>& names,
                       std::vector<BrowseEntry>& entries, std::string& error) {
  entries.clear();
  UniqueFd folder = root.Open(names);
  std::vector<std::string> children;
  int code = folder ? 0 : errno;
  if (code == 0 && !ReadFolderNames(folder.get(), children, code)) folder.reset();
  if (code != 0) {
    error = root.PathOf(names) + ": " + std::strerror(code);
    return false;
  }
  std::vector<BrowseEntry> files;
  for (const std::string& name : children) {
    struct stat st;
    if (fstatat(folder.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    BrowseEntry entry{name, S_ISDIR(st.st_mode), st.st_size, FileTimeToDayNumber(st.st_mtim)};
    if (entry.folder && name[0] != '.') {
      entry.size = 0;
      entries.push_back(entry);
    } else if (S_ISREG(st.st_mode) && !IsCopyTemporaryName(name)) {
      files.push_back(entry);
    }
  }
  entries.insert(entries.end(), files.begin(), files.end());
  return true;
}

}  // namespace vw
