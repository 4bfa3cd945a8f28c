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

// The folder `names` below the open folder `top`, each level made like the mirror folder
// `like[k]` when missing.
Result<UniqueFd> MakeFoldersBelow(UniqueFd top, const std::vector<std::string>& names,
                                  const std::vector<const struct stat*>& like) {
  for (std::size_t k = 0; k < names.size(); ++k) {
    Result<UniqueFd> made = MakeFolderAt(top.get(), names[k], *like[k]);
    if (!made.ok()) return made;
    top = std::move(made).value();
  }
  return top;
}

}  // namespace

KeepResult VersionStore::Keep(const std::string& relative, const CopyProgressHandler& progress,
                              const MoveIo* io) const {
  const std::string mirror = place_.Mirror();
  const Result<std::vector<std::string>> split = SplitRelativePath(relative);
  if (!split.ok()) return Failed("", PathBelow(mirror, {}), "not an entry of the backup");
  std::vector<std::string> names = split.value();
  if (names.empty() || names.front() == kVersionsFolderName)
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

  // The run's folder takes the mirror's owner and bits, each folder below it its mirror
  // counterpart's.
  std::vector<std::string> toNames = place_.VersionsBelowTarget();
  toNames.push_back(runStamp_);
  std::vector<const struct stat*> like(toNames.size(), &folders[0]);
  for (std::size_t level = 0; level < names.size(); ++level) {
    toNames.push_back(names[level]);
    like.push_back(&folders[level + 1]);
  }
  UniqueFd target = OpenDirectoryLong(place_.target);
  const Result<UniqueFd> to =
      target ? MakeFoldersBelow(std::move(target), toNames, like) : Error(std::strerror(errno));
  const std::string toFolder = PathBelow(RunFolder(), names);
  if (!to.ok()) return Failed(what, fromPath, toFolder + ": " + to.error());
  const std::string toPath = toFolder + "/" + leaf;

  MoveRequest move;
  move.fromFolder = from.get();
  move.toFolder = to.value().get();
  move.name = leaf;
  move.fromPath = fromPath;
  move.toPath = toPath;
  move.progress = progress;
  move.io = io;
  if (const Status moved = MoveEntry(move); !moved.ok())
    return Failed(what, fromPath, moved.error());
  return {KeepResult::Status::Kept, toPath, {".." + what + fromPath + " kept as version", true}};
}

}  // namespace vw
