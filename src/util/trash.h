#pragma once
// The freedesktop.org Trash of the user: files/ holds the trashed items, info/ one
// "<name>.trashinfo" per item with its original path and deletion date.

#include <string>

namespace vw {

// Moves `path` to the user's trash: the freedesktop.org Trash (MoveToTrash into
// HomeTrashFolder) on Linux, the recycle bin on Windows (trash_windows.cpp).
[[nodiscard]] bool MoveToRecycleBin(const std::string& path);

// $XDG_DATA_HOME/Trash (default ~/.local/share/Trash); "" when no home folder is known.
std::string HomeTrashFolder();

// Moves `path` (a file, link or folder) into the trash folder `trash`, creating files/ and
// info/ when missing, under a name not yet used there. Across file systems only a file or link
// is moved (copied, then deleted); a folder then fails and stays where it is.
[[nodiscard]] bool MoveToTrash(const std::string& path, const std::string& trash);

// The Path= value: an absolute path, percent-encoded as the freedesktop.org Trash format asks.
std::string TrashInfoPath(const std::string& absolutePath);

}  // namespace vw
