#pragma once
// The log book: every step of the program reported as a time-stamped line, capped at 2500
// lines in memory and optionally appended to the size-limited, rotated log file.
// Safe to call from any thread: one mutex guards the book and the file.
//
// The sink gets every line added to the book, in line order, outside that mutex: lines wait
// in a queue that one caller at a time hands to the sink. A sink may therefore call Lines()
// or even Add() without a deadlock; when another thread is busy feeding the sink,
// Add can return before its own line reached the sink (it follows shortly, in order).

#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "util/datetime.h"
#include "util/result.h"
#include "util/unique_fd.h"

namespace vw {

inline constexpr const char* kLogFileName = "Vaultwick.log";
inline constexpr const char* kOldLogFileName = "Vaultwick.log.old";
inline constexpr std::size_t kLogBookKeepLines = 2500;  // lines kept before each new one

// Raised when a line cannot be written or closed after the log file was opened.
struct LogWriteError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class LogBook {
 public:
  // The book reads savelog, logfile_size_limit and logfile_size_limkb from `settings` at each
  // call; the log file is dataFolder + "Vaultwick.log".
  LogBook(const Settings& settings, std::string dataFolder);

  void Add(const std::string& text);  // one line, stamped with the date and time
  void Clear();                       // "Clear Visible Log": the file stays
  std::vector<std::string> Lines() const;

  // Called with each line added to the book, in order (the window's pane, the tool's output).
  using Sink = std::function<void(const std::string& line)>;
  void SetSink(Sink sink);

  std::string LogFilePath() const;
  std::string OldLogFilePath() const;

  // The clock for the time stamps; the default is vw::Now. Tests set a fixed one.
  using Clock = std::function<DayNumber()>;
  void SetClock(Clock clock);

 private:
  std::string Stamp(const std::string& text) const;  // date, " ", time, "> ", text
  void Append(std::string line);                     // to the book and the sink's queue
  void RotateIfTooLarge() const;
  UniqueFd OpenLogFile() const;  // for appending, else created anew; invalid when neither
  Status AppendToFile(UniqueFd file, const std::string& line) const;
  void FeedSink();

  const Settings& settings_;
  std::string dataFolder_;
  mutable std::mutex mutex_;
  std::deque<std::string> lines_;
  Sink sink_;
  Clock clock_;
  std::deque<std::string> forSink_;  // lines not yet handed to the sink
  bool feeding_ = false;             // a caller is handing lines to the sink
};

}  // namespace vw
