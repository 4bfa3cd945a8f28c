#pragma once
// Reads a small text file into lines, retrying briefly while another process holds it.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace vw {

// False at once when the file does not exist. Otherwise clears `lines` and loads the file's
// lines (split at LF, CR LF or CR), trying up to 10 times 5 ms apart per series and repeating
// series until it succeeds or `allowance` has passed. A file larger than `maxBytes` counts as
// unreadable.
[[nodiscard]] bool LoadTextFile(const std::string& path, std::vector<std::string>& lines,
                                std::chrono::milliseconds allowance, std::int64_t maxBytes);

}  // namespace vw
