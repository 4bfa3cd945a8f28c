
/*
 * Builds the listing of a path's versions: the mirror's current copy, then the same path in each
 * run folder of the versions store, newest first. List splits the relative path and hands the
 * mirror and each run folder to AddEntry, which walks down the names and records a file's size or,
 * for a folder, totals its files through VisitFiles. For the empty path each run's files are
 * listed one by one instead. A folder that cannot be read adds "<folder>: <reason>" to the
 * unreadable list without stopping the walk.
 */
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <functional>

#include "engine/fast_copy.h"
#include "engine/long_path.h"
#include "engine/versions/folder_at.h"
#include "engine/versions/relative_path.h"
#include "engine/versions/version_browse.h"
#include "engine/versions/version_stamp.h"
#include "engine/versions/version_store.h"
#include "platform/file_system.h"
#include "util/paths.h"

namespace vw {
namespace {

using FileVisitor = std::function<void(const std::string& relative, const fs::FileStat& st)>;

// Every file below the open folder `folder`, as the backup holds them: the versions folder,
// links and a copy's leftovers are no part of it.
void VisitFiles(int folder, const std::string& path, const std::string& relative,
                const FileVisitor& visit, std::vector<std::string>& unreadable) {
  const Result<std::vector<std::string>> names = ReadFolderNames(folder);
  if (!names.ok()) {
    unreadable.push_back(path + ": " + names.error());
    return;
  }
  for (const std::string& name : names.value()) {
    fs::FileStat st;
    if (fs::StatAt(folder, name, &st) != 0) continue;
    // The relative name is joined with "/", while the full path used in messages uses kPathDelim.
    const std::string inner = relative.empty() ? name : relative + "/" + name;
    if (S_ISREG(st.st_mode) && !IsCopyTemporaryName(name)) {
      visit(inner, st);
    } else if (S_ISDIR(st.st_mode) && name != kVersionsFolderName) {
      UniqueFd sub = OpenFolderAt(folder, name);
      if (sub)
        VisitFiles(sub.get(), path + kPathDelim + name, inner, visit, unreadable);
      else
        unreadable.push_back(path + kPathDelim + name + ": " + std::strerror(errno));
    }
  }
}

// The entry `names` below the folder `base` (its full name `basePath`), when it is a file or
// a folder: a missing name, or a link or a file on the way, is no entry.
void AddEntry(int base, const std::string& basePath, const std::vector<std::string>& names,
              VersionEntry entry, VersionListing& listing) {
  // Works on a duplicate so the caller's descriptor stays open while each step replaces `folder`.
  UniqueFd folder(fs::Duplicate(base));
  // Every name but the last is opened as a folder; the last is only stat'ed, so it may be a file.
  for (std::size_t k = 0; folder && k + 1 < names.size(); ++k)
    folder = OpenFolderAt(folder.get(), names[k]);
  fs::FileStat st;
  const std::string path = PathBelow(basePath, names);
  if (!folder || (!names.empty() && fs::StatAt(folder.get(), names.back(), &st) != 0)) {
    // A missing name or a non-folder on the way only means this version has no such entry; any
    // other error is reported.
    if (errno != ENOENT && errno != ENOTDIR)
      listing.unreadable.push_back(path + ": " + std::strerror(errno));
    return;
  }
  if (names.empty() && fs::StatOpen(folder.get(), &st) != 0) return;
  entry.path = JoinNames(names);
  if (S_ISREG(st.st_mode)) {
    entry.kind = VersionKind::File;
    entry.size = st.st_size;
  } else if (S_ISDIR(st.st_mode)) {
    entry.kind = VersionKind::Folder;
    entry.files = 0;
    // For the base itself the duplicate is reused; otherwise the entry is opened as a folder so
    // its files can be summed.
    UniqueFd inner = names.empty() ? std::move(folder) : OpenFolderAt(folder.get(), names.back());
    if (!inner) return;
    VisitFiles(
        inner.get(), path, "",
        [&](const std::string&, const fs::FileStat& file) {
          entry.size += file.st_size;
          ++entry.files;
        },
        listing.unreadable);
  } else {
    return;
  }
  listing.entries.push_back(entry);
}

}  // namespace

VersionListing VersionStore::List(const std::string& relative) const {
  VersionListing listing;
  const Result<std::vector<std::string>> split = SplitRelativePath(relative);
  if (!split.ok()) {
    listing.unreadable.push_back(split.error());
    return listing;
  }
  const std::vector<std::string>& names = split.value();
  // A path through the versions folder is never listed, so the store cannot show itself as part of
  // the mirror.
  if (std::find(names.begin(), names.end(), kVersionsFolderName) != names.end()) return listing;
  const std::string mirror = place_.Mirror();
  const Folders opened = Open();
  // A mirror that does not exist yet adds no current copy and no error; only a failure to open the
  // folders is reported.
  if (const BackupFolders* held = opened.get(); held && held->Mirror() >= 0)
    AddEntry(held->Mirror(), mirror, names, {}, listing);
  else if (!held)
    listing.unreadable.push_back(MirrorFailureText(opened.opened, mirror));

  UniqueFd root = TargetFolder();
  for (const std::string& name : place_.VersionsBelowTarget())
    if (root) root = OpenFolderAt(root.get(), name);
  const std::string versions = place_.Versions();
  if (!root) {
    // No versions folder yet simply means nothing was kept.
    if (errno != ENOENT) listing.unreadable.push_back(versions + ": " + std::strerror(errno));
    return listing;
  }
  for (const std::string& stamp : RunFoldersNewestFirst(root.get(), versions, listing.unreadable)) {
    VersionEntry kept;
    kept.stamp = stamp;
    kept.when = ReadVersionStamp(stamp).value_or(0);  // RunFoldersNewestFirst gives only stamps
    UniqueFd run = OpenFolderAt(root.get(), stamp);
    if (!run) continue;
    const std::string runPath = versions + kPathDelim + stamp;
    // For a named path each run gives at most one entry; for "" every file a run kept becomes its
    // own entry carrying that run's stamp.
    if (!names.empty()) {
      AddEntry(run.get(), runPath, names, kept, listing);
      continue;
    }
    VisitFiles(
        run.get(), runPath, "",
        [&](const std::string& path, const fs::FileStat& st) {
          VersionEntry file = kept;
          file.path = path;
          file.size = st.st_size;
          listing.entries.push_back(file);
        },
        listing.unreadable);
  }
  return listing;
}

}  // namespace vw
