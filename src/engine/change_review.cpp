#include "engine/change_review.h"

#include <optional>
#include <unordered_set>
#include <vector>

#include "engine/copy_decision.h"
#include "engine/long_path.h"
#include "engine/root_mapping.h"
#include "platform/file_system.h"
#include "util/paths.h"
#include "util/progress_throttle.h"
#include "util/text.h"

namespace vw {
namespace {

// The review's lines and their counts, filled by its two passes.
struct Review {
  std::vector<std::string> lines;
  int changes = 0;
  int notOnSource = 0;
};

bool Interrupted(EngineContext& context) {
  if (!context.state.abort) return false;
  context.Log("..change(s) check interrupted by user.");
  return true;
}

// The line for a source file whose copy is missing or differs in time or size.
std::string ChangeLine(const FileInventory& sourceList, std::size_t b,
                       const FileInventory& targetList, std::optional<std::size_t> t,
                       const std::string& src) {
  if (!t || targetList.TimeMs(*t) == FileInventory::kUnreadableTime || targetList.Size(*t) < 0)
    return "File " + src + " does not exist on target (read time or size failed)";
  const std::int64_t sSize = sourceList.Size(b);
  const std::int64_t tSize = targetList.Size(*t);
  const std::string tTime = DateTimeToText(targetList.Time(*t));
  const std::string sTime = DateTimeToText(sourceList.Time(b));
  if (targetList.TimeMs(*t) != sourceList.TimeMs(b) && tSize != sSize)
    return "Time and Size " + src + " changed (" + FormatSize(tSize) + " to " + FormatSize(sSize) +
           " and " + tTime + " to " + sTime + ")";
  if (tSize == sSize) return "Time " + src + " changed from " + tTime + " to " + sTime;
  return "Size " + src + " changed from " + FormatSize(tSize) + " to " + FormatSize(sSize);
}

// The first pass: every source file that the copy pass would copy gets a line, or, where its
// folder is missing from the backup, that folder gets one.
bool ListNewAndChanged(EngineContext& context, const FileInventory& sourceList,
                       const FileInventory& targetList, const std::string& sourceRoot,
                       const std::string& targetRoot, Review& review) {
  const std::size_t m = sourceList.Count();
  RootMapping forward(sourceList, sourceRoot, targetList, targetRoot);
  std::unordered_set<std::string> missingFolders;  // reported once each
  std::string knownFolder;
  ProgressThrottle display(100);
  for (std::size_t b = 0; b < m; ++b) {
    const int position = static_cast<int>(b * 50 / m);
    if (display.Due(position != context.fileBarPosition))
      context.ShowRecordProgress(position, b, m);
    if (Interrupted(context)) return false;
    const std::optional<std::size_t> t = forward.FindMirror(b);
    if (DecideCopy(FactsOf(sourceList, b), FactsOf(targetList, t), context.HourShift()).verdict ==
        CopyVerdict::Skip)
      continue;  // no line either way
    const std::string src = LongPathName(sourceList.Path(b));
    const std::string dst = LongPathName(forward.MirrorPath(b));
    fs::FileStat st;
    if (!StatLong(src, st, false) || S_ISDIR(st.st_mode)) continue;
    const std::string dir = ExtractFilePath(dst);
    if (dir != knownFolder) {
      if (!IsDirectoryLong(dir)) {
        // A new folder: without a line the copy pass would be left out.
        if (missingFolders.insert(dir).second) {
          review.lines.push_back("Directory " + RemoveBackslash(dir) + " missing from target");
          ++review.changes;
        }
        continue;
      }
      knownFolder = dir;
    }
    review.lines.push_back(ChangeLine(sourceList, b, targetList, t, src));
    ++review.changes;
  }
  return true;
}

// The second pass: every backup entry whose source is gone gets a line.
bool ListGoneFromSource(EngineContext& context, const FileInventory& sourceList,
                        const FileInventory& targetList, const std::string& sourceRoot,
                        const std::string& targetRoot, Review& review) {
  const std::size_t n = targetList.Count();
  RootMapping backward(targetList, targetRoot, sourceList, sourceRoot);
  std::string scratch;
  ProgressThrottle display;  // only when the bar moves
  for (std::size_t c = 0; c < n; ++c) {
    const int position = static_cast<int>(50 + c * 50 / n);
    if (display.Due(position != context.fileBarPosition))
      context.ShowRecordProgress(position, c, n);
    if (Interrupted(context)) return false;
    if (backward.FindMirror(c)) continue;
    // Backups of source folders that could not be listed are kept, so not shown as gone.
    if (sourceList.BelowFailedFolder(backward.Relative(c, scratch))) continue;
    const std::string path = LongPathName(targetList.Path(c));
    fs::FileStat st;
    if (!StatLong(path, st, true)) continue;
    review.lines.push_back((S_ISDIR(st.st_mode) ? "Directory " : "File ") + path +
                           " does not exist on source");
    ++review.notOnSource;
  }
  return true;
}

}  // namespace

ReviewCounts ListChangedFiles(EngineContext& context, const FileInventory& sourceList,
                              const FileInventory& targetList, const std::string& sourceRoot,
                              const std::string& targetRoot) {
  Review review;
  ReviewCounts counts;
  counts.ok = ListNewAndChanged(context, sourceList, targetList, sourceRoot, targetRoot, review) &&
              ListGoneFromSource(context, sourceList, targetList, sourceRoot, targetRoot, review);
  counts.changes = review.changes;
  counts.notOnSource = review.notOnSource;
  if (counts.ok && !review.lines.empty()) {
    context.host.RestoreWindow();
    if (context.host.ShowChanges(review.lines) != ChangesAnswer::Continue) {
      context.Log("..Skipped backing up " + sourceRoot + " from modified files view.");
      counts.ok = false;
      counts.cancelledByUser = true;
    }
  }
  context.host.SetProgressCaption(ProgressBar::File, "");
  return counts;
}

}  // namespace vw
