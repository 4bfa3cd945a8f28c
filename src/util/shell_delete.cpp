// Deletion of a file or folder, to the trash (the recycle bin on Windows) or for good. Progress
// display and confirmation belong to the windows, so those two switches have no effect.
#include "platform/file_system.h"
#include "util/paths.h"
#include "util/remove_tree.h"
#include "util/trash.h"

namespace vw {

namespace {

bool DeleteEntry(const std::string& path, bool toRecycleBin) {
  // Trailing separators would make lstat follow a link to a folder.
  std::string p = path;
  while (p.size() > 1 && p.back() == kPathDelim) p.pop_back();
  fs::FileStat st{};
  if (p.empty() || p == "/" || fs::StatPathNoFollow(p, &st) != 0) return false;
  if (toRecycleBin) return MoveToRecycleBin(p);
  return RemoveTree(p);
}

}  // namespace

bool ShellDeleteFile(const std::string& path, bool /*showProgress*/, bool /*ask*/,
                     bool toRecycleBin) {
  return DeleteEntry(path, toRecycleBin);
}

bool ShellDeleteDirectory(const std::string& path, bool /*showProgress*/, bool /*ask*/,
                          bool toRecycleBin) {
  return DeleteEntry(path, toRecycleBin);
}

}  // namespace vw
