#pragma once
// The folders one run works with, checked before anything is listed: the item's source and
// target must be there, and the working target folder (the mirror inside the target) must be
// a folder laid out so that the run neither deletes nor nests what it must keep.

#include <optional>
#include <string>
#include <utility>

#include "engine/backup_folders.h"
#include "engine/engine_context.h"
#include "platform/file_system.h"

namespace vw {

struct RunFolders {
  std::string source;  // the item's folders in long-path form, as the log lines name them
  std::string target;
  // Resolved once (a link the user typed is followed): every pass works in this one
  // physical folder, through `held`; the path names it in lines.
  std::string workingTarget;
  // The target and the mirror, opened once for the whole run.
  std::optional<BackupFolders> held;
  // (device, inode) of the working folder when it exists already; the source listing never
  // enters it.
  std::optional<std::pair<fs::DeviceId, fs::InodeId>> workingIdentity;
  std::string archivedFolder;  // the folder as the item names it, which names the archive
};

// The folders of the item in `row`, or none after the line that says why the run stops.
std::optional<RunFolders> CheckRunFolders(EngineContext& context, int row,
                                          const std::string& itemSource,
                                          const std::string& itemTarget);

}  // namespace vw
