#pragma once
// A path inside the backup as the user names it ("docs/report.txt"): relative, taken name
// by name, never climbing out with "..".

#include <string>
#include <vector>

namespace vw {

// Splits `text` into its names; "." and empty names are dropped, so "." names the whole
// backup (no names). False, with `error` saying why, for an absolute path or a ".." name.
bool SplitRelativePath(const std::string& text, std::vector<std::string>& names,
                       std::string& error);

// The names joined with "/" ("" for none).
std::string JoinNames(const std::vector<std::string>& names);
// `base` followed by the names, one "/" between each.
std::string PathBelow(const std::string& base, const std::vector<std::string>& names);

}  // namespace vw
