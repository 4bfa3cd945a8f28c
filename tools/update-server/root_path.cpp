#include "root_path.h"

#include <sstream>

#include "platform/file_system.h"

namespace vw::update_server {
namespace {

std::string Normalized(std::string name) {
  for (char& c : name)
    if (c == '\\') c = '/';
  return name;
}

}  // namespace

std::string NameFolder(const std::string& name) {
  const std::string n = Normalized(name);
  const std::size_t at = n.find_last_of('/');
  return at == std::string::npos ? std::string() : n.substr(0, at);
}

std::string NameLeaf(const std::string& name) {
  const std::string n = Normalized(name);
  const std::size_t at = n.find_last_of('/');
  return at == std::string::npos ? n : n.substr(at + 1);
}

bool ResolveInRoot(const std::string& root, const std::string& name, std::string& path) {
  const std::string n = Normalized(name);
  if (n.find('\0') != std::string::npos || n.starts_with("/")) return false;
  if (n.size() >= 2 && n[1] == ':') return false;  // a drive letter
  std::string joined = root;
  std::stringstream parts(n);
  std::string part;
  while (std::getline(parts, part, '/')) {
    if (part.empty() || part == ".") continue;
    if (part == "..") return false;
    joined += "/" + part;
  }
  // The canonical path has every link resolved, so a link out of the folder shows here.
  std::string resolved;
  if (fs::RealPath(joined, resolved) != 0) return false;
  // Below the root: the root's path, then a separator (Windows writes "\\").
  const bool below = resolved.size() > root.size() && resolved.starts_with(root) &&
                     (root.back() == '/' || root.back() == '\\' || resolved[root.size()] == '/' ||
                      resolved[root.size()] == '\\');
  if (resolved != root && !below) return false;
  path = resolved;
  return true;
}

}  // namespace vw::update_server
