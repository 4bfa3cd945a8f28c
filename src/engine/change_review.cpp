#include "engine/change_review.h"

#include <sys/stat.h>

#include <unordered_set>
#include <vector>

#include "engine/copy_pass.h"
#include "engine/long_path.h"
#include "engine/root_mapping.h"
#include "util/paths.h"
#include "util/progress_throttle.h"
#include "util/text.h"

namespace vw {
namespace {

bool ReviewPasses(EngineContext& context, const FileInventory& sourceList,
                  const FileInventory& targetList, const std::string& sourceRoot,
                  const std::string& targetRoot, int& changes, int& notOnSource,
                  std::vector<std::string>& lines) {
  const std::size_t m = sourceList.Count();
  RootMapping forward(sourceList, sourceRoot, targetList, targetRoot);
  std::unordered_set<std::string> missingFolders;  // reported once each
  std::string knownFolder;
  ProgressThrottle display(100);
  for (std::size_t b = 0; b < m; ++b) {
    const int position = static_cast<int>(b * 50 / m);
    if (display.Due(position != context.fileBarPosition))
      context.ShowRecordProgress(position, b, m);
    if (context.state.abort) {
      context.Log("..change(s) check interrupted by user.");
      return false;
    }
    const long t = forward.FindMirror(b);
    if (!RecordsDiffer(sourceList, b, targetList, t)) continue;  // no line either way
    const std::string src = LongPathName(sourceList.Path(b));
    const std::string dst = LongPathName(forward.MirrorPath(b));
    struct stat st;
    if (!StatLong(src, st, false) || S_ISDIR(st.st_mode)) continue;
    const std::string dir = ExtractFilePath(dst);
    if (dir != knownFolder) {
      if (!IsDirectoryLong(dir)) {
        // A new folder: without a line the copy pass would be left out.
        if (missingFolders.insert(dir).second) {
          lines.push_back("Directory " + RemoveBackslash(dir) + " missing from target");
          ++changes;
        }
        continue;
      }
      knownFolder = dir;
    }
    const std::int64_t sSize = sourceList.Size(b);
    if (t < 0 || targetList.TimeMs(t) == FileInventory::kUnreadableTime || targetList.Size(t) < 0) {
      lines.push_back("File " + src + " does not exist on target (read time or size failed)");
    } else {
      const std::int64_t tSize = targetList.Size(t);
      const std::string tTime = DateTimeToText(targetList.Time(t));
      const std::string sTime = DateTimeToText(sourceList.Time(b));
      if (targetList.TimeMs(t) != sourceList.TimeMs(b) && tSize != sSize) {
        lines.push_back("Time and Size " + src + " changed (" + FormatSize(tSize) + " to " +
                        FormatSize(sSize) + " and " + tTime + " to " + sTime + ")");
      } else if (tSize == sSize) {
        lines.push_back("Time " + src + " changed from " + tTime + " to " + sTime);
      } else {
        lines.push_back("Size " + src + " changed from " + FormatSize(tSize) + " to " +
                        FormatSize(sSize));
      }
    }
    ++changes;
  }

  const std::size_t n = targetList.Count();
  RootMapping backward(targetList, targetRoot, sourceList, sourceRoot);
  std::string scratch;
  ProgressThrottle backwardDisplay;  // only when the bar moves
  for (std::size_t c = 0; c < n; ++c) {
    const int position = static_cast<int>(50 + c * 50 / n);
    if (backwardDisplay.Due(position != context.fileBarPosition))
      context.ShowRecordProgress(position, c, n);
    if (context.state.abort) {
      context.Log("..change(s) check interrupted by user.");
      return false;
    }
    if (backward.FindMirror(c) >= 0) continue;
    // Backups of source folders that could not be listed are kept, so not shown as gone.
    if (sourceList.BelowFailedFolder(backward.Relative(c, scratch))) continue;
    const std::string path = LongPathName(targetList.Path(c));
    struct stat st;
    if (!StatLong(path, st, true)) continue;
    lines.push_back((S_ISDIR(st.st_mode) ? "Directory " : "File ") + path +
                    " does not exist on source");
    ++notOnSource;
  }
  return true;
}

}  // namespace

bool ListChangedFiles(EngineContext& context, const FileInventory& sourceList,
                      const FileInventory& targetList, const std::string& sourceRoot,
                      const std::string& targetRoot, int& changes, int& notOnSource,
                      bool* cancelledByUser) {
  if (cancelledByUser) *cancelledByUser = false;
  changes = 0;
  notOnSource = 0;
  std::vector<std::string> lines;
  bool result = ReviewPasses(context, sourceList, targetList, sourceRoot, targetRoot, changes,
                             notOnSource, lines);
  if (result && !lines.empty()) {
    context.host.RestoreWindow();
    if (context.host.ShowChanges(lines) != ChangesAnswer::Continue) {
      context.Log("..Skipped backing up " + sourceRoot + " from modified files view.");
      result = false;
      if (cancelledByUser) *cancelledByUser = true;
    }
  }
  context.host.SetProgressCaption(ProgressBar::File, "");
  return result;
}

}  // namespace vw
