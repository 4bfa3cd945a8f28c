/*
 * Restores a selection of paths from a kept version one entry at a time and totals what happened.
 * RestoreSelection first plans every entry with PlannedSize to learn the total files and bytes,
 * then restores each entry with RestoreVersion, telling the share callback which slice of the
 * whole bar that entry fills. Entries refused only because files exist are collected for a later
 * replace round. OutermostPaths trims the selection beforehand so no entry is restored twice.
 */
#include "app/restore_selection.h"

#include <algorithm>
#include <cstdint>

#include "engine/versions/relative_path.h"
#include "engine/versions/restore_plan.h"
#include "engine/versions/version_browse.h"

namespace vw::app {
namespace {

// An empty folder contains every path; otherwise the path must start with the folder and continue
// with '/', so "a/bc" is not inside "a/b", and "a/b" is not inside itself.
bool Inside(const std::string& path, const std::string& folder) {
  return folder.empty() ||
         (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
          path[folder.size()] == '/');
}

struct EntrySize {
  int files = 0;
  std::int64_t bytes = 0;
};

// What the restore of `request` would write, planned as the restore itself plans it (without
// writing anything), so the whole selection is known before its first entry starts.
EntrySize PlannedSize(const RestoreRequest& request) {
  const Result<std::vector<std::string>> split = SplitRelativePath(request.path);
  // A path that cannot be split counts as zero files and bytes instead of failing the selection.
  if (!split.ok()) return {};
  const std::vector<std::string>& from = split.value();
  std::vector<std::string> to;
  // To the original place the whole relative path is kept; into a folder only the last component
  // is, so "docs/x" lands as "x" in the destination.
  if (!request.intoDestination) {
    to = from;
  } else if (!from.empty()) {
    to.push_back(from.back());
  }
  const RestorePlan plan =
      PlanRestore(VersionTreeRoot(request.place, request.stamp), from,
                  TreeRoot{request.destination, {}}, to, !request.intoDestination);
  return {plan.files, plan.bytes};
}

}  // namespace

std::vector<std::string> OutermostPaths(std::vector<std::string> paths) {
  // Sorting puts each folder before what lies inside it ("a" before "a/b"), so one pass against
  // the kept list is enough; duplicates are dropped first, and an empty path covers everything.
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
                                          const std::vector<std::string>& paths,
                                          const EntryShareFn& share) {
  SelectionOutcome outcome;
  std::vector<EntrySize> sizes;
  sizes.reserve(paths.size());
  std::int64_t totalBytes = 0;
  for (const std::string& path : paths) {
    // An empty path stands for the mirror's root and is passed on as ".".
    request.path = path.empty() ? "." : path;
    sizes.push_back(PlannedSize(request));
    outcome.selected += sizes.back().files;
    totalBytes += sizes.back().bytes;
  }
  std::int64_t bytesBefore = 0;
  for (std::size_t k = 0; k < paths.size(); ++k) {
    const std::string& path = paths[k];
    if (context.state.abort) {
      outcome.interrupted = true;
      break;
    }
    // Example: entries of 30 and 70 bytes get shares 0–0.3 and 0.3–1; with totalBytes 0 and two
    // entries, 0–0.5 and 0.5–1.
    if (share) {
      // By bytes; a selection of empty files moves by entries.
      const auto bytes = static_cast<double>(totalBytes);
      const auto entries = static_cast<double>(paths.size());
      const double from = totalBytes > 0 ? static_cast<double>(bytesBefore) / bytes
                                         : static_cast<double>(k) / entries;
      const double to = totalBytes > 0 ? static_cast<double>(bytesBefore + sizes[k].bytes) / bytes
                                       : static_cast<double>(k + 1) / entries;
      share(from, to);
    }
    // Added before the restore, so a refused entry still moves the next entry's share along.
    bytesBefore += sizes[k].bytes;
    request.path = path.empty() ? "." : path;
    RestoreResult result;
    try {
      result = RestoreVersion(context, request);
    } catch (const LogWriteError& failure) {
      return Error(failure.what());
    }
    // Only a refusal caused by existing files without replace is set aside; its files are not
    // added to restored or files.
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
    // A failed, missing or otherwise refused entry marks the selection incomplete but lets the
    // next entry go ahead.
    if (result.outcome != RestoreOutcome::Restored) outcome.incomplete = true;
  }
  return outcome;
}

}  // namespace vw::app
