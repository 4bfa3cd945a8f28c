/*
 * Checks the item's folders before a run lists anything. Both folders must exist, the item's
 * folder rules must pass, and the target and mirror must open. Each refusal logs its own line and
 * returns none. On success, the opened folders, the working folder's identity and the archive's
 * folder name are handed to the run.
 */
#include "engine/run_folders.h"

#include "engine/long_path.h"
#include "settings/item_folders.h"
#include "util/paths.h"
#include "util/physical_path.h"

namespace vw {

std::optional<RunFolders> CheckRunFolders(EngineContext& context, int row,
                                          const std::string& itemSource,
                                          const std::string& itemTarget) {
  RunFolders folders;
  folders.source = LongPathName(itemSource);
  folders.target = LongPathName(itemTarget);
  // The test uses the item's own text; only the log lines use the long form.
  if (!IsDirectory(itemSource)) {
    context.Log("Source folder [" + folders.source + "] not available.. Skipping.");
    return std::nullopt;
  }
  if (!IsDirectory(itemTarget)) {
    context.Log("Target folder [" + folders.target + "] not available.. Skipping.");
    return std::nullopt;
  }

  const Settings& settings = context.settings;
  const ItemFolderCheck check =
      CheckItemFolders(itemSource, itemTarget, settings.backupList, row, FolderRulesOf(settings));
  // The folder rules weigh this item against the whole backup list, so a row that clashes with
  // another stops here.
  if (check.problem != FolderProblem::None) {
    context.Log(ItemFolderLogLine(check));
    return std::nullopt;
  }
  // An empty name means the mirror is the target itself, so it gets its separator here.
  folders.workingTarget =
      check.name.empty() ? AddBackslash(check.workingFolder) : check.workingFolder;
  BackupFoldersOpening opening = BackupFolders::Open(PhysicalPath(itemTarget), check.name);
  switch (opening.failure) {
    case BackupFoldersOpening::Failure::None:
      break;
    case BackupFoldersOpening::Failure::Target:
      context.Log("Target folder [" + folders.target + "] not available.. Skipping.");
      return std::nullopt;
    case BackupFoldersOpening::Failure::MirrorNoFolder:
      context.Log("Backup folder [" + folders.workingTarget +
                  "] is a link or a file, not a folder.. Skipping.");
      return std::nullopt;
    case BackupFoldersOpening::Failure::Mirror:
      context.Log("..failed to open backup folder " + folders.workingTarget + " (" +
                  opening.reason + ")");
      return std::nullopt;
  }
  folders.held = std::move(opening.folders);
  // Without an identity, the source listing has no folder to skip.
  if (const std::optional<FolderIdentity> working = IdentityOf(folders.held->Mirror()))
    folders.workingIdentity = std::make_pair(working->device, working->inode);
  // A mirror that is the target itself is named as a folder, with its separator.
  folders.archivedFolder =
      LongPathName(check.name.empty() ? AddBackslash(folders.target)
                                      : MirrorFolderPath(folders.target, check.name));
  return folders;
}

}  // namespace vw
