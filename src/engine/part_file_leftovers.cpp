#include "engine/part_file_leftovers.h"

#include <vector>

#include "engine/fast_copy.h"
#include "engine/versions/copy_into.h"
#include "platform/file_system.h"
#include "util/unique_fd.h"

namespace vw {
namespace {

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

// The clock that stamps file times: a file made after this reading is never stamped earlier.
PartFileLeftovers::PartFileLeftovers() : cutoff_{} {
  clock_gettime(CLOCK_REALTIME_COARSE, &cutoff_);
}

bool PartFileLeftovers::IsLeftoverName(std::string_view name) {
  return IsCopyTemporaryName(name) || IsRestoreStagingName(name);
}

bool PartFileLeftovers::RemoveIfLeftover(int folder, const std::string& name) const {
  if (!IsLeftoverName(name)) return false;
  fs::FileStat st;
  if (fs::StatAt(folder, name, &st) != 0) return false;
  // The status change time, which no one can set: a copy still being written, or one that
  // has just given its file the source's (maybe old, maybe future) modification time, is
  // recent by it.
  if (!S_ISREG(st.st_mode) || !Before(st.st_ctim, cutoff_)) return false;
  return fs::RemoveFileAt(folder, name) == 0;
}

void PartFileLeftovers::SweepFolder(int folder) {
  fs::FileStat self;
  if (fs::StatOpen(folder, &self) != 0 || !swept_.emplace(self.st_dev, self.st_ino).second) return;
  std::vector<fs::FolderEntry> entries;
  (void)fs::ReadFolderEntries(folder, entries);  // what was read is swept
  std::vector<std::string> names;
  for (fs::FolderEntry& entry : entries)
    if (IsLeftoverName(entry.name)) names.push_back(std::move(entry.name));
  // A leftover that stays harms nothing: every listing of a backup passes over it.
  for (const std::string& name : names) RemoveIfLeftover(folder, name);
}

}  // namespace vw
