#pragma once
// A path inside the backup as the user names it ("docs/report.txt"): relative, taken name
// by name, never climbing out with "..".

#include <string>
#include <vector>

#include "util/result.h"

namespace vw {

// The names of `text` (on Windows a backslash separates them too); "." and empty names are dropped,
// so "." names the whole backup (no names). An absolute path or a ".." name is refused, saying why.
Result<std::vector<std::string>> SplitRelativePath(const std::string& text);

// The names joined with "/" ("" for none).
std::string JoinNames(const std::vector<std::string>& names);
// `base` followed by the names, one separator ("/"; on Windows a backslash) between each.
std::string PathBelow(const std::string& base, const std::vector<std::string>& names);

}  // namespace vw
