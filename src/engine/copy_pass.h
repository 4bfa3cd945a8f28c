#pragma once
// The copy pass: brings the working target folder up to date from the two inventories,
// creating missing folders and copying new and changed files through FastCopyFile.

#include <string>

#include "engine/engine_context.h"
#include "engine/fast_copy.h"
#include "engine/file_inventory.h"
#include "engine/pass_counts.h"

namespace vw {

// The subfolder of the target folder that mirrors `source`: its ASCII letters and digits,
// or "" when "Don't create directory from source folder name" is on. The archive names its
// file after the same rule.
std::string MirrorSubfolderName(const Settings& settings, const std::string& source);
// The same, with the copy pass's note on a very long name (show all actions).
std::string TargetSubfolderName(EngineContext& context, const std::string& source);

CopyCounts CopyNewAndChanged(EngineContext& context, const FileInventory& sourceList,
                             const FileInventory& targetList, const std::string& sourceRoot,
                             const std::string& targetRoot, const CopyIo* io = nullptr);

// The progress handler of each file copy: the file bar, the error text, the stop flag.
void CopyProgress(EngineContext& context, const std::string& source, const std::string& target,
                  std::int64_t total, std::int64_t copied, const std::string& error, bool& stop);

}  // namespace vw
