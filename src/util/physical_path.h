#pragma once
// Paths as the file system resolves them, for telling whether two folders are the same, one
// inside the other, or apart, whatever links, "." and ".." their texts hold.

#include <string>

namespace vw {

// Made absolute against the current folder; the part that exists resolved with every link
// followed; a part that does not exist yet appended as written ("." and ".." taken lexically).
std::string PhysicalPath(const std::string& path);

// True when `inner` is `outer` itself or lies below it, by whole names.
bool PathWithin(const std::string& inner, const std::string& outer);

}  // namespace vw
