#include "app/run_progress_hint.h"

#include <algorithm>
#include <cstdio>

#include "util/text.h"

namespace vw::app {
namespace {

constexpr std::string_view kCopyCaption = "checking for changed files (";
// The overall bar reaches this once the copy pass is over (archiving, end).
constexpr int kAfterCopyPass = 97;
constexpr std::size_t kHintLimit = 127;

// "i/n)" after the caption's words; false when the caption is another one.
bool ParseCopyCaption(const std::string& caption, long long& done, long long& total) {
  if (caption.compare(0, kCopyCaption.size(), kCopyCaption) != 0) return false;
  char close = 0;
  return std::sscanf(caption.c_str() + kCopyCaption.size(), "%lld/%lld%c", &done, &total, &close) ==
             3 &&
         close == ')' && done >= 0 && total > 0;
}

}  // namespace

int FilesProgress::Update(const std::string& item, const std::string& overallCaption,
                          int overallPosition) {
  if (item != item_) {
    item_ = item;
    percent_ = 0;
  }
  long long done = 0, total = 0;
  int now = percent_;
  if (ParseCopyCaption(overallCaption, done, total))
    now = static_cast<int>(std::min(done, total) * 100 / total);
  else if (overallPosition >= kAfterCopyPass)
    now = 100;
  percent_ = std::max(percent_, now);
  return percent_;
}

std::string HintWithFilesPercent(const std::string& hint, int percent) {
  const std::string line = "\r" + std::to_string(percent) + "% of files";
  return Utf8Substr(hint, 0, kHintLimit - line.size()) + line;
}

}  // namespace vw::app
