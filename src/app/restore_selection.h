#pragma once
// Restores the files and folders the user selected in the Restore window, one request each,
// and adds up what happened, so the window can ask once about every existing file.

#include <functional>
#include <string>
#include <vector>

#include "engine/engine_context.h"
#include "engine/versions/restore.h"
#include "util/result.h"

namespace vw::app {

struct SelectionOutcome {
  int selected = 0;  // files of the whole selection, as planned before the first was written
  int restored = 0;  // files written
  int files = 0;     // files of the entries that went ahead
  int existing = 0;  // existing files that kept an entry from going ahead
  // The entries refused only because files exist: what "Replace" runs again.
  std::vector<std::string> refusedForExisting;
  int refusedFiles = 0;      // their files
  bool incomplete = false;   // an entry failed, was not found or was refused for another reason
  bool interrupted = false;  // stopped by an abort
};

// Of `paths` (below the mirror), those not inside another one of them: restoring a folder
// restores what is in it.
std::vector<std::string> OutermostPaths(std::vector<std::string> paths);

// The part of the whole selection's bytes one entry's restore fills, from 0 to 1: the entry's
// own progress (0 to 100) is shown between `from` and `to`.
using EntryShareFn = std::function<void(double from, double to)>;

// `request` with each of `paths` in turn, until an abort; `share`, when given, is told each
// entry's part before it starts. It fails when the log file cannot be written: the restore
// stops there.
Result<SelectionOutcome> RestoreSelection(EngineContext& context, RestoreRequest request,
                                          const std::vector<std::string>& paths,
                                          const EntryShareFn& share = {});

}  // namespace vw::app
