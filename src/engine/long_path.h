#pragma once
// File-system calls on paths of any length: a path longer than the kernel's limit is opened
// piece by piece with descriptor-relative calls, so deep trees can be read and written.

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "util/unique_fd.h"

namespace vw {

// Opens a folder for descriptor-relative calls (fs::OpenFolder). With noFollow, no component below
// `base` may be a symbolic link (base itself is resolved normally).
UniqueFd OpenDirectoryLong(const std::string& path);
UniqueFd OpenDirectoryBelow(const std::string& base, const std::string& relative, bool noFollow);

// Opens the folder that holds `path` and gives the last component in `leaf`.
// Invalid descriptor when the folder cannot be opened or `path` has no last component.
UniqueFd OpenParentLong(const std::string& path, std::string& leaf);

// stat of a path of any length; lstat semantics with noFollow.
[[nodiscard]] bool StatLong(const std::string& path, fs::FileStat& st, bool noFollow);
[[nodiscard]] bool IsDirectoryLong(const std::string& path);  // follows links

// The names of a path split at "/", empty ones left out.
std::vector<std::string> Components(const std::string& path);

// Lexical full name: made absolute against the current folder, "." and ".." resolved,
// repeated separators joined. Symbolic links are not resolved.
std::string FullPathName(const std::string& path);

}  // namespace vw
