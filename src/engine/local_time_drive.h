#pragma once
// Whether a folder's file system stamps files in local time rather than universal time, as
// FAT and exFAT do: there every file's time seems to move by an hour at each daylight-saving
// change.

#include <string>

namespace vw {

// By the file system's magic number (statfs f_type).
bool IsLocalTimeFileSystem(long fileSystemType);

// False as well when the folder's file system cannot be asked.
bool StoresLocalTimes(const std::string& folder);

}  // namespace vw
