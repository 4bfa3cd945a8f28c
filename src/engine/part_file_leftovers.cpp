#include "engine/part_file_leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "engine/fast_copy.h"
#include "engine/versions/copy_into.h"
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
  struct stat st;
  if (fstatat(folder, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return false;
  // The status change time, which no one can set: a copy still being written, or one that
  // has just given its file the source's (maybe old, maybe future) modification time, is
  // recent by it.
  if (!S_ISREG(st.st_mode) || !Before(st.st_ctim, cutoff_)) return false;
  return unlinkat(folder, name.c_str(), 0) == 0;
}

void PartFileLeftovers::SweepFolder(int folder) {
  struct stat self;
  if (fstat(folder, &self) != 0 || !swept_.emplace(self.st_dev, self.st_ino).second) return;
  UniqueFd readable(openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!readable) return;
  UniqueDir dir(fdopendir(readable.get()));
  if (!dir) return;
  readable.release();  // owned by the directory stream
  std::vector<std::string> names;
  while (const struct dirent* entry = readdir(dir.get()))
    if (IsLeftoverName(entry->d_name)) names.emplace_back(entry->d_name);
  // A leftover that stays harms nothing: every listing of a backup passes over it.
  for (const std::string& name : names) RemoveIfLeftover(folder, name);
}

}  // namespace vw
