/*
 * Makes a path absolute against the current folder and resolves "." and ".." by text alone, never
 * asking the file system about links.
 */
#include <string>
#include <vector>

#include "engine/long_path.h"
#include "platform/file_system.h"

namespace vw {

std::string FullPathName(const std::string& path) {
  std::string absolute = path;
  if (path.empty() || path[0] != '/') {
    std::string cwd = fs::CurrentFolder();
    // Without a current folder the path is taken from "/".
    if (cwd.empty()) cwd = "/";
    absolute = cwd + "/" + path;
  }
  std::vector<std::string> kept;
  for (std::string& part : Components(absolute)) {
    if (part == ".") continue;
    if (part == "..") {
      // A ".." at the root stays there: "/../a" becomes "/a".
      if (!kept.empty()) kept.pop_back();
      continue;
    }
    kept.push_back(std::move(part));
  }
  std::string result;
  for (const std::string& part : kept) result += "/" + part;
  // A path whose names all cancel, such as "/a/..", becomes "/".
  if (result.empty()) result = "/";
  // Keep a trailing separator the caller wrote.
  if (path.size() > 1 && path.back() == '/' && result.back() != '/') result += '/';
  return result;
}

}  // namespace vw
