
/*
 * Removes run folders of the versions store that are older than the days to keep and reports each
 * step as log lines. Prune opens the versions folder from the target one name at a time, reads its
 * names, lets OldRunFolders pick the expired stamped folders, removes each with RemoveTreeAt and
 * ends with a line from Summary.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/versions/folder_at.h"
#include "engine/versions/version_stamp.h"
#include "engine/versions/version_store.h"
#include "platform/file_system.h"
#include "util/paths.h"
#include "util/remove_tree.h"

namespace vw {
namespace {

// The run folders in `root` stamped more than `keepDays` before `now`: real folders only, a
// link is never taken for one.
std::vector<std::string> OldRunFolders(int root, const std::vector<std::string>& names,
                                       int keepDays, DayNumber now) {
  std::vector<std::string> old;
  for (const std::string& name : names) {
    const std::optional<DayNumber> when = ReadVersionStamp(name);
    fs::FileStat st;
    // A name that is not a stamp is never touched, and a stamp exactly keepDays before now is
    // kept; only a larger difference marks it old.
    if (!when || now - *when <= keepDays) continue;
    if (fs::StatAt(root, name, &st) == 0 && S_ISDIR(st.st_mode)) old.push_back(name);
  }
  return old;
}

std::string Summary(int removed, int failed) {
  if (removed == 0) return "..no version folders removed.";
  // With failures the count reads as removed of attempted: 3 removed and 1 failed gives "..3 of 4
  // version folders removed".
  if (failed == 0) return ".." + std::to_string(removed) + " version folders removed";
  return ".." + std::to_string(removed) + " of " + std::to_string(removed + failed) +
         " version folders removed";
}

}  // namespace

std::vector<VersionLogLine> VersionStore::Prune(int keepDays, DayNumber now) const {
  // A keep period below one day turns pruning off entirely.
  if (keepDays < 1) return {};
  UniqueFd root = TargetFolder();
  for (const std::string& name : place_.VersionsBelowTarget())
    if (root) root = OpenFolderAt(root.get(), name);
  // Only a missing folder is silent; any other failure to open it falls through and is logged
  // below as a read failure.
  if (!root && errno == ENOENT) return {};  // nothing kept yet

  const std::string versions = place_.Versions();
  std::vector<VersionLogLine> lines = {{"Checking for old versions in " + versions + "..", false}};
  const Result<std::vector<std::string>> names =
      root ? ReadFolderNames(root.get()) : Error(std::strerror(errno));
  if (!names.ok()) {
    lines.push_back({"..failed to read " + versions + " (" + names.error() + ")", false});
    return lines;
  }
  int removed = 0, failed = 0;
  for (const std::string& name : OldRunFolders(root.get(), names.value(), keepDays, now)) {
    const std::string path = versions + kPathDelim + name;
    if (RemoveTreeAt(root.get(), name)) {
      ++removed;
      lines.push_back({"..version folder " + path + " removed", true});
    } else {
      ++failed;
      lines.push_back({"..failed to remove version folder " + path, false});
    }
  }
  lines.push_back({Summary(removed, failed), false});
  return lines;
}

}  // namespace vw
