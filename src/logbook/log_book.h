#pragma once
// The log book: every step of the program reported as a time-stamped line, capped at 2500
// lines in memory and optionally appended to the size-limited, rotated log file.
// Safe to call from any thread: one mutex guards the book and the file.

#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "settings/settings.h"

namespace vw {

// Raised when a line cannot be written or closed after the log file was opened.
struct LogWriteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class LogBook {
 public:
  // The book reads savelog, logfile_size_limit and logfile_size_limkb from `settings` at each
  // call; the log file is dataFolder + "Vaultwick.log".
  LogBook(const Settings& settings, std::string dataFolder);

  void addtolog(const std::string& txt);
  void Clear();                                   // "Clear Visible Log": the file stays
  std::vector<std::string> Lines() const;

  // Called with each line added to the book, in order (the window's pane, the tool's output).
  using Sink = std::function<void(const std::string& line)>;
  void SetSink(Sink sink);

  std::string LogFilePath() const;

 private:
  // Implementation details are the log book's own.
  const Settings& settings_;
  std::string dataFolder_;
  mutable std::mutex mutex_;
  std::deque<std::string> lines_;
  Sink sink_;
};

}  // namespace vw
