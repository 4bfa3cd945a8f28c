#pragma once
// Whether an item that waits for its target folder may start: the folder is there, on its own
// drive, or it is unusable in a way that waiting will not mend (the run then says why and
// fails). A folder that is a mount point (listed in fstab or the mount table) while its drive
// is absent is an empty folder on the parent's drive: that is not the drive arriving.

#include <string>

namespace vw {

struct MountTables {
  std::string fstab = "/etc/fstab";
  std::string mountinfo = "/proc/self/mountinfo";
};

// False only while the target is missing: it does not exist, or a listed mount point on its
// way is still on the same device as the folder above it. True when it is there, and when it
// exists as something else than a folder or cannot be looked at (no search permission on a
// folder above it, a file on the way).
bool TargetArrived(const std::string& folder, const MountTables& tables = {});

}  // namespace vw
