#include "engine/long_path.h"
#include "util/paths.h"

namespace vw {

// A drive or network path is whole as it stands; a relative one is made whole by
// GetFullPathNameW (AbsolutePathText), which takes "/" and "\\" alike.
std::string FullPathName(const std::string& path) {
  std::string result = AbsolutePathText(path);
  // Keep a trailing separator the caller wrote.
  if (path.size() > 1 && (path.back() == '/' || path.back() == '\\') && !result.empty() &&
      result.back() != '/' && result.back() != '\\')
    result += path.back();
  return result;
}

}  // namespace vw
