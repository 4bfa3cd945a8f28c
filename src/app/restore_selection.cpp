#include "app/restore_selection.h"

#include <algorithm>

namespace vw::app {
namespace {

bool Inside(const std::string& path, const std::string& folder) {
  return folder.empty() ||
         (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
          path[folder.size()] == '/');
}

}  // namespace

std::vector<std::string> OutermostPaths(std::vector<std::string> paths) {
  std::sort(paths.begin(), paths.end());
  paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
  std::vector<std::string> outermost;
  for (const std::string& path : paths) {
    const bool covered = std::any_of(outermost.begin(), outermost.end(),
                                     [&](const std::string& kept) { return Inside(path, kept); });
    if (!covered) outermost.push_back(path);
  }
  return outermost;
}

Result<SelectionOutcome> RestoreSelection(EngineContext& context, RestoreRequest request,
                                          const std::vector<std::string>& paths) {
  SelectionOutcome outcome;
  for (const std::string& path : paths) {
    if (context.state.abort) {
      outcome.interrupted = true;
      break;
    }
    request.path = path.empty() ? "." : path;
    RestoreResult result;
    try {
      result = RestoreVersion(context, request);
    } catch (const LogWriteError& failure) {
      return Error(failure.what());
    }
    if (result.outcome == RestoreOutcome::Refused && result.existing > 0 && !request.replace) {
      outcome.existing += result.existing;
      outcome.refusedFiles += result.files;
      outcome.refusedForExisting.push_back(path);
      continue;
    }
    outcome.restored += result.restored;
    outcome.files += result.files;
    if (result.outcome == RestoreOutcome::Interrupted) {
      outcome.interrupted = true;
      break;
    }
    if (result.outcome != RestoreOutcome::Restored) outcome.incomplete = true;
  }
  return outcome;
}

}  // namespace vw::app
