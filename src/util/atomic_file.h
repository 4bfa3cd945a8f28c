#pragma once
// Replaces a file's whole content in one step: the new text goes to a temporary file in the
// same folder, is flushed to disk and renamed over the old file. A crash or a full disk
// therefore leaves either the old file or the new one, never a truncated one.

#include <string>

namespace vw {

// Writes `content` to `path` atomically. An existing file keeps its permission bits (and its
// owner where we may set it); a symbolic link at `path` is followed, so the link stays.
// On failure returns false, leaves the old file untouched and puts the reason in *error.
bool WriteFileAtomically(const std::string& path, const std::string& content,
                         std::string* error = nullptr);

// The flush of the temporary file before the rename (fsync). Tests swap in a failing one;
// returns the one replaced, nullptr puts fsync back.
using FlushToDisk = int (*)(int fd);
FlushToDisk SetFlushToDiskForTesting(FlushToDisk flush);

}  // namespace vw
