
#include <cerrno>
#include <cstring>

#include "engine/long_path.h"
#include "engine/versions/folder_at.h"
#include "engine/versions/relative_path.h"
#include "engine/versions/version_stamp.h"
#include "engine/versions/version_store.h"
#include "platform/file_system.h"
#include "util/paths.h"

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
                                  const std::vector<const fs::FileStat*>& like) {
  for (std::size_t k = 0; k < names.size(); ++k) {
    Result<UniqueFd> made = MakeFolderAt(top.get(), names[k], *like[k]);
    if (!made.ok()) return made;
    top = std::move(made).value();
  }
  return top;
}

}  // namespace

Result<UniqueFd> VersionStore::RunFolderIn(int versions, const fs::FileStat& like) const {
  if (!runFolderName_.empty()) {
    UniqueFd fd = OpenFolderAt(versions, runFolderName_);
    if (!fd) return Error(std::strerror(errno));
    return fd;
  }
  // A folder of this stamp that is there already is an earlier run's (of the same second):
  // what it kept stays its own.
  for (int sequence = 1; sequence <= kMaxRunsPerStamp; ++sequence) {
    const std::string name = VersionStampWithSequence(runStamp_, sequence);
    Result<UniqueFd> made = MakeNewFolderAt(versions, name, like);
    if (made.ok()) {
      runFolderName_ = name;
      return made;
    }
    if (made.errorCode() != EEXIST) return made;
  }
  return Error(EEXIST, std::strerror(EEXIST));
}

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

  const Folders opened = Open();
  const BackupFolders* held = opened.get();
  if (!held) return Failed("", fromPath, mirror + ": " + opened.opened.reason);
  if (held->Mirror() < 0) return {KeptAsVersion::Missing, "", {}};  // no mirror yet

  // The mirror's folders down to the entry, each one's owner and bits lent to its copy. Only
  // a missing entry is nothing to keep: a folder missing on the way means the backup changed
  // under the run, and the file fails.
  std::vector<fs::FileStat> folders(names.size() + 1);
  UniqueFd from = DuplicateFolder(held->Mirror());
  for (std::size_t level = 0; from && level <= names.size(); ++level) {
    if (fs::StatOpen(from.get(), &folders[level]) != 0) from.reset();
    if (from && level < names.size()) from = OpenFolderAt(from.get(), names[level]);
  }
  if (!from) return Failed("", fromPath, std::strerror(errno ? errno : ENOENT));
  fs::FileStat entry;
  if (fs::StatAt(from.get(), leaf, &entry) != 0) {
    if (errno == ENOENT) return {KeptAsVersion::Missing, "", {}};
    return Failed("", fromPath, std::strerror(errno));
  }
  const std::string what = S_ISDIR(entry.st_mode)   ? "directory "
                           : S_ISLNK(entry.st_mode) ? "link "
                                                    : "file ";

  // The versions folder and the run's folder take the mirror's owner and bits, each folder
  // below it its mirror counterpart's.
  Result<UniqueFd> to =
      MakeFoldersBelow(DuplicateFolder(held->Target()), place_.VersionsBelowTarget(),
                       std::vector<const fs::FileStat*>(2, &folders[0]));
  if (to.ok()) to = RunFolderIn(to.value().get(), folders[0]);
  std::vector<const fs::FileStat*> like;
  for (std::size_t level = 0; level < names.size(); ++level) like.push_back(&folders[level + 1]);
  if (to.ok()) to = MakeFoldersBelow(std::move(to).value(), names, like);
  const std::string toFolder = PathBelow(RunFolder(), names);
  if (!to.ok()) return Failed(what, fromPath, toFolder + ": " + to.error());
  const std::string toPath = toFolder + kPathDelim + leaf;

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
  return {KeptAsVersion::Kept, toPath, {".." + what + fromPath + " kept as version", true}};
}

}  // namespace vw
