#include "engine/run_folders.h"

#include <sys/stat.h>

#include "engine/copy_pass.h"
#include "engine/long_path.h"
#include "settings/item_folders.h"
#include "util/paths.h"

namespace vw {

std::optional<RunFolders> CheckRunFolders(EngineContext& context, int row,
                                          const std::string& itemSource,
                                          const std::string& itemTarget) {
  RunFolders folders;
  folders.source = LongPathName(itemSource);
  folders.target = LongPathName(itemTarget);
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
  if (check.problem != FolderProblem::None) {
    context.Log(ItemFolderLogLine(check));
    return std::nullopt;
  }
  folders.workingTarget =
      check.name.empty() ? AddBackslash(check.workingFolder) : check.workingFolder;
  struct stat working;
  if (StatLong(folders.workingTarget, working, true)) {
    if (!S_ISDIR(working.st_mode)) {
      context.Log("Backup folder [" + folders.workingTarget +
                  "] is a link or a file, not a folder.. Skipping.");
      return std::nullopt;
    }
    folders.workingIdentity = std::make_pair(working.st_dev, working.st_ino);
  }
  folders.archivedFolder =
      LongPathName(AddBackslash(folders.target) + MirrorSubfolderName(settings, itemSource));
  return folders;
}

}  // namespace vw
