#pragma once
// Where a backup item mirrors its source, and the layouts in which a run would delete or
// nest what it must keep: a working folder that is its source, lies inside it or contains
// it; one that is, lies inside or contains another item's working folder while synchronizing
// (each run would delete the other's backup); and a mirror name no file system can hold.
// Add and Modify refuse such items; the run checks again before it touches anything.

#include <cstddef>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "util/result.h"

namespace vw {

// The longest name a folder may have.
inline constexpr std::size_t kMaxFolderNameBytes = 255;

// The subfolder of the target folder that mirrors `source`: its ASCII letters and digits in
// order, or "" when the files go straight into the target folder ("Don't create directory from
// source folder name"). The archive names its file after the same rule.
std::string MirrorFolderName(const std::string& source, bool dontCreateDir);
// The mirror folder `name` (from MirrorFolderName) inside `target`: the target itself for "".
std::string MirrorFolderPath(const std::string& target, const std::string& name);

// The settings the layout depends on.
struct ItemFolderRules {
  bool dontCreateDir = false;
  bool synchronize = true;
};
inline ItemFolderRules FolderRulesOf(const Settings& settings) {
  return {settings.dontCreateDir, settings.synchronize};
}

enum class FolderProblem {
  None,
  NameTooLong,       // `name` is longer than kMaxFolderNameBytes
  IsSource,          // the working folder is the source folder
  InsideSource,      // the working folder lies inside the source folder
  AroundSource,      // the working folder contains the source folder
  OverlapsOtherItem  // with synchronize on: `other` is another item's working folder
};

struct ItemFolderCheck {
  FolderProblem problem = FolderProblem::None;
  std::string workingFolder;  // as the file system resolves it (links followed)
  std::string other;          // the source folder, or the other item's working folder
  std::string name;           // the mirror folder name
};

// Checks the item `source` -> `target` against itself and every item of `items` but the one
// at `ownRow`. Items with the same working folder and the same source (duplicates) are no
// conflict.
ItemFolderCheck CheckItemFolders(const std::string& source, const std::string& target,
                                 const std::vector<BackupItem>& items, int ownRow,
                                 const ItemFolderRules& rules);

// Success when no problem was found; else the error box of Add and Modify.
Status ItemFoldersAllowed(const ItemFolderCheck& check);
// The run's line for a problem found ("" for none).
std::string ItemFolderLogLine(const ItemFolderCheck& check);

}  // namespace vw
