#pragma once
// Folders reached through descriptors, one name at a time, never through a link: what the
// versions store and the restore read and make.

#include <string>
#include <vector>

#include "platform/file_system.h"
#include "util/result.h"
#include "util/unique_fd.h"

namespace vw {

// The folder `name` of `parent` (fs::OpenFolderAt), never a link to one; invalid with errno set
// (ENOTDIR for a link or a file) otherwise.
UniqueFd OpenFolderAt(int parent, const std::string& name);

// The folder `base` (opened by name, as the user gave it), then each of `names` below it by
// OpenFolderAt; invalid with errno set when a level is missing or not a folder.
UniqueFd OpenFolderBelow(const std::string& base, const std::vector<std::string>& names);

// The folder `name` of `parent`, made when missing: private first, then with the owner (when root)
// and the permission bits of `like`. An existing folder is left as it is; a link or a file in its
// place is never removed (the failure is ENOTDIR's text). A failure is the errno's text.
Result<UniqueFd> MakeFolderAt(int parent, const std::string& name, const fs::FileStat& like);

// The same, but only a folder made by this call: one that is there already is a failure
// (EEXIST's text).
Result<UniqueFd> MakeNewFolderAt(int parent, const std::string& name, const fs::FileStat& like);

// The names in the open folder `folder` (any descriptor of it), sorted, without "." and "..";
// a failure is the errno's text.
Result<std::vector<std::string>> ReadFolderNames(int folder);

// A rename that never replaces what is at the new name; 0 or the errno, which the callers
// read to choose their way on (EXDEV, EEXIST) and their text.
[[nodiscard]] int RenameNoReplace(int fromFolder, const std::string& from, int toFolder,
                                  const std::string& to);

}  // namespace vw
