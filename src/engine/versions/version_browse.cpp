/*
 * Picks the top of a version to browse, finds the run folders of the versions store newest first,
 * and lists one folder of a version for the Restore window. VersionTreeRoot gives the TreeRoot
 * below which ListVersionFolder then opens names. KeptRunStamps opens the versions folder from the
 * target and passes it to RunFoldersNewestFirst, which keeps only folders whose names read as
 * stamps.
 */
#include "engine/versions/version_browse.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/fast_copy.h"
#include "engine/versions/folder_at.h"
#include "engine/versions/version_stamp.h"
#include "platform/file_system.h"

namespace vw {

// Stamp "" means the mirror: with no mirror name that is the target itself, else one name below
// it; a run's top is the versions folder names with the stamp added.
TreeRoot VersionTreeRoot(const VersionsPlace& place, const std::string& stamp) {
  // The mirror is opened from the target as a run opens it: a link there is never followed.
  if (stamp.empty() && place.mirrorName.empty()) return {place.target, {}};
  if (stamp.empty()) return {place.target, {place.mirrorName}};
  TreeRoot root{place.target, place.VersionsBelowTarget()};
  root.below.push_back(stamp);
  return root;
}

std::vector<std::string> RunFoldersNewestFirst(int root, const std::string& path,
                                               std::vector<std::string>& unreadable) {
  const Result<std::vector<std::string>> names = ReadFolderNames(root);
  if (!names.ok()) {
    unreadable.push_back(path + ": " + names.error());
    return {};
  }
  std::vector<std::string> stamps;
  for (const std::string& name : names.value()) {
    DayNumber when = 0;
    fs::FileStat st;
    // A stamp-named entry that is not a folder is skipped, and ReadVersionStamp rejects any name
    // that is not a real date and time.
    if (ReadVersionStamp(name, when) && fs::StatAt(root, name, &st) == 0 && S_ISDIR(st.st_mode))
      stamps.push_back(name);
  }
  // The arguments are swapped so the later stamp sorts first; within one second "-2" comes before
  // the plain stamp, whose sequence counts as 1.
  std::sort(stamps.begin(), stamps.end(),
            [](const std::string& a, const std::string& b) { return VersionStampBefore(b, a); });
  return stamps;
}

std::vector<std::string> KeptRunStamps(const VersionsPlace& place) {
  // What cannot be read offers no runs to choose from; the mirror's copy is offered all the
  // same, and reading a run's folder says what is wrong with it.
  UniqueFd root = OpenFolderBelow(place.target, place.VersionsBelowTarget());
  if (!root) return {};
  std::vector<std::string> unreadable;
  return RunFoldersNewestFirst(root.get(), place.Versions(), unreadable);
}

Result<std::vector<BrowseEntry>> ListVersionFolder(const TreeRoot& root,
                                                   const std::vector<std::string>& names) {
  UniqueFd folder = root.Open(names);
  const Result<std::vector<std::string>> children =
      folder ? ReadFolderNames(folder.get()) : Error(std::strerror(errno));
  if (!children.ok()) return Error(root.PathOf(names) + ": " + children.error());
  std::vector<BrowseEntry> entries, files;
  for (const std::string& name : children.value()) {
    fs::FileStat st;
    // An entry that cannot be stat'ed is dropped instead of failing the whole folder.
    if (fs::StatAt(folder.get(), name, &st) != 0) continue;
    BrowseEntry entry{name, S_ISDIR(st.st_mode), st.st_size, FileTimeToDayNumber(st.st_mtim)};
    // Folders show no size, a regular file keeps st_size, and anything that is neither, including
    // a file named like the versions folder, is left out.
    if (entry.folder && name != kVersionsFolderName) {
      entry.size = 0;
      entries.push_back(entry);
    } else if (S_ISREG(st.st_mode) && !IsCopyTemporaryName(name)) {
      files.push_back(entry);
    }
  }
  // Folders come before files; each group keeps the order ReadFolderNames returned.
  entries.insert(entries.end(), files.begin(), files.end());
  return entries;
}

}  // namespace vw
