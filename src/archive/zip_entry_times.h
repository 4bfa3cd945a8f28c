#pragma once
// The times and attributes that every entry of ours carries (DOS time, the extended-timestamp
// extra field, Unix mode bits, the DOS folder bit), and whether a file is newer than its
// entry in an archive that is brought up to date.

#include <zip.h>

#include "archive/tree_scan.h"

namespace vw {

// True also when the entry's time cannot be read. An entry with only a DOS time (even
// seconds) counts as older from two seconds on.
bool NewerThanEntry(zip_t* archive, zip_uint64_t index, const TreeEntry& file);

[[nodiscard]] bool DescribeEntry(zip_t* archive, zip_uint64_t index, const TreeEntry& entry);

}  // namespace vw
