#include "engine/delete_pass.h"

#include <cerrno>

#include "engine/backup_folders.h"
#include "engine/case_twins.h"
#include "engine/long_path.h"
#include "engine/root_mapping.h"
#include "engine/versions/folder_at.h"
#include "engine/versions/keep_in_pass.h"
#include "platform/file_system.h"
#include "util/paths.h"
#include "util/progress_throttle.h"
#include "util/remove_tree.h"

namespace vw {
namespace {

enum class Removal { Gone, FileDeleted, FileFailed, FolderRemoved, FolderFailed };

// Removes the target entry through the open working folder `mirror`, never following a
// link: a link is removed as a link, and nothing is reached through a linked folder.
Removal RemoveEntry(int mirror, std::string_view relative) {
  std::string rel(relative);
  std::size_t slash = rel.rfind('/');
  std::string folder = slash == std::string::npos ? "" : rel.substr(0, slash);
  std::string leaf = slash == std::string::npos ? rel : rel.substr(slash + 1);
  UniqueFd parent = DuplicateFolder(mirror);
  if (!parent) return Removal::FileFailed;  // no mirror to reach it through
  for (std::size_t start = 0; parent && start < folder.size();) {
    std::size_t end = folder.find('/', start);
    if (end == std::string::npos) end = folder.size();
    parent = OpenFolderAt(parent.get(), folder.substr(start, end - start));
    start = end + 1;
  }
  fs::FileStat st;
  if (!parent || fs::StatAt(parent.get(), leaf, &st) != 0) {
    // Only a missing name (or a file or link where a folder was) is gone; a folder that
    // cannot be opened still holds the entry.
    return errno == ENOENT || errno == ENOTDIR ? Removal::Gone : Removal::FileFailed;
  }
  if (!S_ISDIR(st.st_mode))
    return fs::RemoveFileAt(parent.get(), leaf) == 0 ? Removal::FileDeleted : Removal::FileFailed;
  return RemoveTreeAt(parent.get(), leaf) ? Removal::FolderRemoved : Removal::FolderFailed;
}

// On a target that ignores case, the entry may be the backup of a source file whose name
// changed only in case ("Report.txt" renamed "report.txt"): the target resolves that name to
// this very entry, so the source still has it.
bool HeldUnderAnotherCase(int mirror, const FileInventory& sourceList, CaseFoldedPaths& twins,
                          const std::string& relative) {
  const std::vector<std::size_t> names = twins.Twins(relative);
  if (names.empty() || mirror < 0) return false;
  const std::optional<EntryIdentity> entry = IdentityBelow(mirror, relative);
  if (!entry) return false;
  for (const std::size_t s : names)
    if (IdentityBelow(mirror, sourceList.RelativePath(s)) == entry) return true;
  return false;
}

// Removes one target entry whose source is gone and reports it; false when it failed.
bool DeleteGoneEntry(EngineContext& context, int mirror, const FileInventory& targetList,
                     std::size_t c, int& deleted) {
  // A run that keeps versions moves the entry away instead; it counts as deleted.
  switch (KeepBeforeRemoval(context, std::string(targetList.RelativePath(c)))) {
    case KeptAsVersion::VersionsOff:
      break;
    case KeptAsVersion::Kept:
      ++deleted;
      return true;
    case KeptAsVersion::Missing:
      return true;
    case KeptAsVersion::Failed:
      return false;
  }
  if (!BackupStillInPlace(context)) return false;
  const std::string path = LongPathName(targetList.Path(c));
  switch (RemoveEntry(mirror, targetList.RelativePath(c))) {
    case Removal::Gone:
      return true;
    case Removal::FileDeleted:
      ++deleted;
      context.LogAction("..file " + path + " deleted");
      return true;
    case Removal::FileFailed:
      context.Log("..failed to delete file " + path + " (1)");
      return false;
    case Removal::FolderRemoved:
      context.LogAction("..directory " + path + " removed");
      ++deleted;
      return true;
    case Removal::FolderFailed:
      context.Log("..failed to remove directory " + path + " (1)");
      return false;
  }
  return true;
}

}  // namespace

DeletionCounts DeleteRemovedFiles(EngineContext& context, const FileInventory& sourceList,
                                  const FileInventory& targetList, const std::string& sourceRoot,
                                  const std::string& targetRoot) {
  const bool skip = context.settings.skipExceptions;
  DeletionCounts counts;
  context.SetFileBar(0);
  const std::size_t n = targetList.Count();
  // A source that lists nothing while its backup holds files is far more likely unreadable
  // or not mounted than emptied on purpose: keep the backup.
  if (sourceList.Empty() && n > 0) {
    context.Log("..no files found in source " + sourceRoot + ", nothing deleted from backup.");
    context.host.SetProgressCaption(ProgressBar::File, "");
    return counts;
  }
  const std::string sourcePrefix = EffectivePrefix(sourceList, sourceRoot);
  for (const std::string& folder : sourceList.FailedFolders())
    context.Log("..folder " + LongPathName(sourcePrefix + folder) +
                " could not be read, its backup is kept.");

  // Called outside a run, the pass holds the working folder for itself.
  BackupFoldersOpening own;
  const BackupFolders* folders = RunOrOwnFolders(context, targetRoot, own);
  const int mirror = folders ? folders->Mirror() : -1;
  RootMapping mapping(targetList, targetRoot, sourceList, sourceRoot);
  ProgressThrottle display(100);
  std::string scratch;
  CaseFoldedPaths sourceTwins(sourceList);
  for (std::size_t c = 0; c < n; ++c) {
    const int percent = static_cast<int>(c * 100 / n);
    if (display.Due(percent != context.fileBarPosition)) {
      context.host.SetProgressPosition(ProgressBar::Overall, static_cast<int>(20 + c * 20 / n));
      context.ShowRecordProgress(percent, c, n);
    }
    if (context.state.abort) {
      context.Log("..delete files interrupted by user.");
      return {false, counts.deleted};
    }
    if (mapping.FindMirror(c)) continue;
    if (sourceList.BelowFailedFolder(mapping.Relative(c, scratch))) continue;
    if (HeldUnderAnotherCase(mirror, sourceList, sourceTwins, targetList.RelativePath(c))) continue;
    if (!DeleteGoneEntry(context, mirror, targetList, c, counts.deleted)) counts.ok = false;
    if (context.backupLost || (!counts.ok && !skip)) break;
  }
  context.host.SetProgressCaption(ProgressBar::File, "");
  context.SetFileBar(0);
  return counts;
}

}  // namespace vw
