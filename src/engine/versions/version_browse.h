#pragma once
// Browsing a version of the backup folder by folder: the mirror's copy or what one run kept,
// as the Restore window shows it. Read one name at a time, never through a link.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/versions/tree_root.h"
#include "engine/versions/versions_place.h"
#include "util/datetime.h"
#include "util/result.h"

namespace vw {

// The top of a version: the mirror for stamp "", else the run's folder in the versions store.
TreeRoot VersionTreeRoot(const VersionsPlace& place, const std::string& stamp);

// The stamps of the run folders in the open versions folder `root` (full name `path`),
// newest first; a folder that cannot be read adds "<path>: <reason>" to `unreadable`.
std::vector<std::string> RunFoldersNewestFirst(int root, const std::string& path,
                                               std::vector<std::string>& unreadable);

// The stamps of the runs that kept something of the item, newest first (none when the
// versions folder is missing or unreadable).
std::vector<std::string> KeptRunStamps(const VersionsPlace& place);

struct BrowseEntry {
  std::string name;
  bool folder = false;
  std::int64_t size = 0;  // bytes of a file
  DayNumber modified = 0;
};

// The folders and files of the folder `names` below the version's top, folders first and
// each sorted by name, as the backup holds them: the versions folder, links and a copy's
// leftovers are no part of it. "<folder>: <reason>" when it cannot be read.
Result<std::vector<BrowseEntry>> ListVersionFolder(const TreeRoot& root,
                                                   const std::vector<std::string>& names);

}  // namespace vw
