/*
 * Loads a small text file as lines, retrying while reads fail. ReadOnce makes one size-bounded
 * read through fs::ReadSmallFile, and SplitLines cuts the text into lines. LoadTextFile repeats
 * series of reads until one succeeds or the allowance has run out.
 */
#include "update/text_file.h"

#include <cerrno>
#include <thread>

#include "platform/file_system.h"
#include "util/paths.h"
#include "util/unique_fd.h"

namespace vw {
namespace {

bool ReadOnce(const std::string& path, std::int64_t maxBytes, std::string& text) {
  // A negative limit would wrap when cast to size_t, so it is refused here; LoadTextFile then
  // fails once the allowance has passed.
  if (maxBytes < 0) return false;
  Result<std::string> read = fs::ReadSmallFile(path, static_cast<std::size_t>(maxBytes));
  if (!read.ok()) return false;
  text = std::move(read).value();
  return true;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      // A CR directly followed by LF ends one line, not two: "a\r\nb" gives "a","b", while
      // "a\n\nb" gives "a","","b".
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line.push_back(c);
    }
  }
  // A last line without a terminator is kept, and empty text gives no lines.
  if (!line.empty()) lines.push_back(line);
  return lines;
}

}  // namespace

bool LoadTextFile(const std::string& path, std::vector<std::string>& lines,
                  std::chrono::milliseconds allowance, std::int64_t maxBytes) {
  if (!FileExists(path)) return false;
  lines.clear();
  const auto deadline = std::chrono::steady_clock::now() + allowance;
  std::string text;
  // As a do-while loop, it runs one whole series even with a zero allowance, which is up to 10
  // reads and about 50 ms.
  do {
    for (int attempt = 0; attempt < 10; ++attempt) {
      if (ReadOnce(path, maxBytes, text)) {
        lines = SplitLines(text);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

}  // namespace vw
