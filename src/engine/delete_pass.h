#pragma once
// The synchronized deletion: every file of the working target folder whose counterpart is
// not among the source files is deleted for good. Backups of source folders that could not
// be listed are kept, and an empty source inventory deletes nothing.

#include <string>

#include "engine/engine_context.h"
#include "engine/file_inventory.h"
#include "engine/pass_counts.h"

namespace vw {

DeletionCounts DeleteRemovedFiles(EngineContext& context, const FileInventory& sourceList,
                                  const FileInventory& targetList, const std::string& sourceRoot,
                                  const std::string& targetRoot);

}  // namespace vw
