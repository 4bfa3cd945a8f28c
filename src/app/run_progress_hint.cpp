/*
 * Turns the overall bar's caption and position into a files percent that never falls within one
 * item, and appends that percent as the tray hint's last line. A new item name restarts the count
 * at 0.
 */
#include "app/run_progress_hint.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "util/text.h"

namespace vw::app {
namespace {

constexpr std::string_view kCopyCaption = "checking for changed files (";
// The overall bar reaches this once the copy pass is over (archiving, end).
constexpr int kAfterCopyPass = 97;
// The percent line's length is taken off this limit before the hint in front of it is shortened.
constexpr std::size_t kHintLimit = 127;

struct FilesCount {
  long long done = 0;
  long long total = 0;
};

// "i/n)" after the caption's words; none when the caption is another one.
std::optional<FilesCount> ParseCopyCaption(const std::string& caption) {
  if (caption.compare(0, kCopyCaption.size(), kCopyCaption) != 0) return std::nullopt;
  FilesCount count;
  char close = 0;
  // The %c must read ')' right after the total, so a cut-off caption fails; a total of 0 is
  // rejected, which keeps the division below from dividing by zero.
  if (std::sscanf(caption.c_str() + kCopyCaption.size(), "%lld/%lld%c", &count.done, &count.total,
                  &close) != 3 ||
      close != ')' || count.done < 0 || count.total <= 0)
    return std::nullopt;
  return count;
}

}  // namespace

int FilesProgress::Update(const std::string& item, const std::string& overallCaption,
                          int overallPosition) {
  if (item != item_) {
    item_ = item;
    percent_ = 0;
  }
  int now = percent_;
  // done is capped at total: 30/120 gives 25, and 130/120 gives 100 instead of 108.
  if (const std::optional<FilesCount> count = ParseCopyCaption(overallCaption))
    now = static_cast<int>(std::min(count->done, count->total) * 100 / count->total);
  else if (overallPosition >= kAfterCopyPass)
    now = 100;
  // max keeps the percent from dropping when a later caption reports a smaller count.
  percent_ = std::max(percent_, now);
  return percent_;
}

std::string HintWithFilesPercent(const std::string& hint, int percent) {
  const std::string line = "\r" + std::to_string(percent) + "% of files";
  return Utf8Substr(hint, 0, kHintLimit - line.size()) + line;
}

}  // namespace vw::app
