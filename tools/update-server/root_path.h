#pragma once
// Maps a name asked for by a client to a path inside the served folder. Names that leave the
// folder (an absolute path, a drive, a ".." step, or a symbolic link that points outside)
// are refused.

#include <string>

namespace vw::update_server {

// `root` must be a canonical path (realpath) without a trailing separator. On success `path`
// is the canonical path of an existing entry inside `root` (or `root` itself).
bool ResolveInRoot(const std::string& root, const std::string& name, std::string& path);

// The folder part of a name, with "\" taken as "/": "sub/x*.txt" -> "sub", "x" -> "".
std::string NameFolder(const std::string& name);
// The last component: "sub/x*.txt" -> "x*.txt".
std::string NameLeaf(const std::string& name);

}  // namespace vw::update_server
