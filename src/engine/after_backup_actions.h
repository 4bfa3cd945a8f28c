#pragma once
// What happens after a run that was not aborted, when archiving is set up. The archive code
// provides these; unset members do nothing. It reads the run's abort through RunState. Each
// answers false when it failed, which the run's outcome counts as an error.

#include <functional>
#include <string>
#include <vector>

namespace vw {

struct AfterBackupActions {
  std::function<bool(const std::vector<std::string>& folders)> createArchive;
  std::function<bool()> removeOldArchives;
  // The archive of the run's mirror, read through `heldFolder`, the descriptor the run holds
  // it by; `folder` names the archive and the lines. Unset: createArchive with the folder.
  std::function<bool(const std::string& folder, int heldFolder)> createArchiveOfHeld = nullptr;
};

}  // namespace vw
