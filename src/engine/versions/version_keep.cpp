#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "engine/long_path.h"
#include "engine/versions/folder_at.h"
#include "engine/versions/relative_path.h"
#include "engine/versions/version_stamp.h"
#include "engine/versions/version_store.h"

namespace vw {
namespace {

KeepResult Failed(const std::string& what, const std::string& path, const std::string& why) {
  KeepResult result;
  result.line = {"..failed to keep " + what + path + " as version (" + why + ")", false};
  return result;
}

}  // namespace

KeepResult VersionStore::Keep(const std::string& relative, const CopyProgressHandler& progress,
                              const MoveIo* io) const {
  const std::string mirror = place_.Mirror();
  std::vector<std::string> names;
  std::string error;
  if (!SplitRelativePath(relative, names, error) || names.empty() ||
      names.front() == kVersionsFolderName)
    return Failed("", PathBelow(mirror, names), "not an entry of the backup");
  const std::string fromPath = PathBelow(mirror, names);
  const std::string leaf = names.back();
  names.pop_back();

  // The mirror's folders down to the entry, each one's owner and bits lent to its copy.
  std::vector<struct stat> folders(names.size() + 1);
  UniqueFd from = OpenDirectoryLong(mirror);
  for (std::size_t level = 0; from && level <= names.size(); ++level) {
    if (fstat(from.get(), &folders[level]) != 0) from.reset();
    if (from && level < names.size()) from = OpenFolderAt(from.get(), names[level]);
  }
  struct stat entry;
  if (!from || fstatat(from.get(), leaf.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return {KeepResult::Status::Missing, "", {}};
    return Failed("", fromPath, std::strerror(errno));
  }
  const std::string what = S_ISDIR(entry.st_mode)   ? "directory "
                           : S_ISLNK(entry.st_mode) ? "link "
                                                    : "file ";

  std::vector<std::string> toNames;
  SplitRelativePath(place_.VersionsBelowTarget() + "/" + runStamp_, toNames, error);
  UniqueFd to = OpenDirectoryLong(place_.target);
  int failed = to ? 0 : errno;
  for (std::size_t k = 0; to && k < toNames.size() + names.size(); ++k) {
    const bool top = k < toNames.size();
    to = MakeFolderAt(to.get(), top ? toNames[k] : names[k - toNames.size()],
                      folders[top ? 0 : k - toNames.size() + 1], failed);
  }
  const std::string toFolder = PathBelow(RunFolder(), names);
  if (!to) return Failed(what, fromPath, toFolder + ": " + std::strerror(failed));
  const std::string toPath = toFolder + "/" + leaf;

  MoveRequest move;
  move.fromFolder = from.get();
  move.toFolder = to.get();
  move.name = leaf;
  move.fromPath = fromPath;
  move.toPath = toPath;
  move.progress = progress;
  move.io = io;
  if (!MoveEntry(move, error)) return Failed(what, fromPath, error);
  return {KeepResult::Status::Kept, toPath, {".." + what + fromPath + " kept as version", true}};
}

}  // namespace vw
