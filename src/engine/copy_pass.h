#pragma once
// The copy pass: brings the working target folder up to date from the two inventories,
// creating missing folders and copying new and changed files through FastCopyFile.

#include <string>

#include "engine/engine_context.h"
#include "engine/fast_copy.h"
#include "engine/file_inventory.h"
#include "engine/pass_counts.h"

namespace vw {

// The copy pass's note on a very long mirror folder name for `source` (show all actions).
void NoteVeryLongMirrorName(EngineContext& context, const std::string& source);

CopyCounts CopyNewAndChanged(EngineContext& context, const FileInventory& sourceList,
                             const FileInventory& targetList, const std::string& sourceRoot,
                             const std::string& targetRoot, const CopyIo* io = nullptr);

// The progress handler of each file copy: the file bar, the error text, the stop flag.
void CopyProgress(EngineContext& context, const std::string& source, const std::string& target,
                  std::int64_t total, std::int64_t copied, const std::string& error, bool& stop);

}  // namespace vw
