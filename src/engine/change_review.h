#pragma once
// The changed-files review: the differences between the two inventories as text lines,
// shown in the changes dialog before anything is copied or deleted.

#include <string>

#include "engine/engine_context.h"
#include "engine/file_inventory.h"
#include "engine/pass_counts.h"

namespace vw {

// Not ok when the user cancelled (cancelledByUser then set) and on abort; counts the lines of
// each of its two passes.
ReviewCounts ListChangedFiles(EngineContext& context, const FileInventory& sourceList,
                              const FileInventory& targetList, const std::string& sourceRoot,
                              const std::string& targetRoot);

}  // namespace vw
