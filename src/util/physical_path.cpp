/*
 * Makes the path absolute, strips trailing names until fs::RealPath resolves the remaining head,
 * then appends the stripped names back in order through Append, which takes "." and ".." by text
 * alone. PathWithin compares such texts byte for byte by prefix and requires the match to end on a
 * name boundary.
 */
#include "util/physical_path.h"

#include <vector>

#include "platform/file_system.h"

namespace vw {
namespace {

std::string CurrentFolder() {
  const std::string current = fs::CurrentFolder();
  return current.empty() ? "/" : current;
}

bool Resolve(const std::string& path, std::string& resolved) {
  return fs::RealPath(path, resolved) == 0;
}

// Appends a name to a resolved path, "." and ".." taken lexically.
void Append(std::string& path, const std::string& name) {
  if (name.empty() || name == ".") return;
  if (name == "..") {
    const std::size_t slash = path.rfind('/');
    // Erasing at a slash at position 0 keeps the root: "/a" plus ".." gives "/".
    path.erase(slash == 0 ? 1 : slash);
    return;
  }
  if (path.back() != '/') path += '/';
  path += name;
}

}  // namespace

std::string PhysicalPath(const std::string& path) {
  std::string absolute = !path.empty() && path[0] == '/' ? path : CurrentFolder() + "/" + path;
  // The longest leading part that exists is resolved; the names after it are appended.
  std::vector<std::string> rest;
  std::string head = absolute;
  std::string resolved;
  while (!Resolve(head, resolved)) {
    while (head.size() > 1 && head.back() == '/') head.pop_back();
    const std::size_t slash = head.rfind('/');
    // Even "/" failed to resolve, so every stripped name is appended to the root.
    if (slash == std::string::npos || head.size() <= 1) {
      resolved = "/";
      break;
    }
    rest.push_back(head.substr(slash + 1));
    head.erase(slash == 0 ? 1 : slash);
  }
  for (auto name = rest.rbegin(); name != rest.rend(); ++name) Append(resolved, *name);
  return resolved;
}

bool PathWithin(const std::string& inner, const std::string& outer) {
  if (inner.compare(0, outer.size(), outer) != 0) return false;
  // Outer "/a" holds "/a/b" but not "/ab"; an outer ending in '/' needs no boundary check.
  return inner.size() == outer.size() || outer.back() == '/' || inner[outer.size()] == '/';
}

}  // namespace vw
