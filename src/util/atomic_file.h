#pragma once
// Replaces a file's whole content in one step: the new text goes to a temporary file in the
// same folder, is flushed to disk and renamed over the old file. A crash or a full disk
// therefore leaves either the old file or the new one, never a truncated one.

#include <string>

#include "util/result.h"

namespace vw {

// Writes `content` to `path` atomically. An existing file keeps its permission bits (and its
// owner where we may set it); a symbolic link at `path` is followed, so the link stays.
// A failure leaves the old file untouched.
Status WriteFileAtomically(const std::string& path, const std::string& content);

// The flush of the temporary file before the rename (fsync). Tests swap in a failing one;
// returns the one replaced, nullptr puts fsync back.
using FlushToDisk = int (*)(int fd);
FlushToDisk SetFlushToDiskForTesting(FlushToDisk flush);

}  // namespace vw
