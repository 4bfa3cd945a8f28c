#pragma once
// Temporary files that a copy killed outright (SIGKILL, power loss) left beside the file it
// was writing: the next run removes them from its mirror, the next restore from the folders
// it writes into. Only entries that are surely ours go: regular files (never a link or a
// folder) whose name is exactly one a copy makes, last changed before this run or restore
// began, so a copy that is still being written is never touched.

#include <time.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_system.h"

namespace vw {

class PartFileLeftovers {
 public:
  // Entries changed from now on are never taken for leftovers.
  PartFileLeftovers();
  explicit PartFileLeftovers(const timespec& cutoff) : cutoff_(cutoff) {}

  // A name that the file copy or the restore gives its temporary files.
  static bool IsLeftoverName(std::string_view name);

  // Removes the entry `name` of `folder` when it is such a leftover; true when removed.
  bool RemoveIfLeftover(int folder, const std::string& name) const;

  // Removes every leftover of `folder` (a descriptor, O_PATH will do); a folder already swept
  // through this object is not read again.
  void SweepFolder(int folder);

 private:
  timespec cutoff_;
  std::set<std::pair<fs::DeviceId, fs::InodeId>> swept_;
};

}  // namespace vw
