#include "logbook/log_book.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/file_system.h"
#include "settings/settings_store.h"
#include "util/unique_fd.h"

namespace vw {
namespace {

bool WriteAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = fs::Write(fd, data.data() + done, data.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

LogBook::LogBook(const Settings& settings, std::string dataFolder)
    : settings_(settings), dataFolder_(std::move(dataFolder)), clock_(Now) {
  if (!dataFolder_.empty() && dataFolder_.back() != '/') dataFolder_ += '/';
}

std::string LogBook::LogFilePath() const {
  return dataFolder_ + kLogFileName;
}
std::string LogBook::OldLogFilePath() const {
  return dataFolder_ + kOldLogFileName;
}

void LogBook::SetSink(Sink sink) {
  std::lock_guard lock(mutex_);
  sink_ = std::move(sink);
}

void LogBook::SetClock(Clock clock) {
  std::lock_guard lock(mutex_);
  clock_ = clock ? std::move(clock) : Clock(Now);
}

void LogBook::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

std::vector<std::string> LogBook::Lines() const {
  std::lock_guard lock(mutex_);
  return {lines_.begin(), lines_.end()};
}

std::string LogBook::Stamp(const std::string& text) const {
  // Two readings of the clock, as the date and the time are taken one after the other.
  std::string date = DateToText(clock_());
  return date + " " + TimeToText(clock_()) + "> " + text;
}

void LogBook::Append(std::string line) {
  if (sink_) forSink_.push_back(line);
  lines_.push_back(std::move(line));
}

void LogBook::Add(const std::string& text) {
  Status written;
  {
    std::lock_guard lock(mutex_);
    std::string line = Stamp(text);
    while (lines_.size() > kLogBookKeepLines) lines_.pop_front();
    Append(line);
    if (settings_.savelog) {
      RotateIfTooLarge();
      UniqueFd file = OpenLogFile();
      // A file that cannot be opened at all is reported in the book only, beyond the cap.
      if (!file)
        Append(Stamp("error writing to log file."));
      else
        written = AppendToFile(std::move(file), line);
    }
  }
  FeedSink();
  // A line lost after the file was opened stops the caller (a run reports it as its exception).
  if (!written.ok()) throw LogWriteError(written.error());
}

void LogBook::RotateIfTooLarge() const {
  if (!settings_.logfile_size_limit) return;
  std::int64_t limitKb = LogFileSizeLimitKb(settings_);
  if (limitKb <= 0) return;
  const std::int64_t limit = limitKb > INT64_MAX / 1024 ? INT64_MAX : limitKb * 1024;
  fs::FileStat st{};
  if (fs::StatPath(LogFilePath(), &st) != 0 || st.st_size <= limit) return;
  // One rename both keeps the old lines and starts a new file; unlike copy-then-delete it
  // cannot lose the lines when the copy fails. When it fails, the lines go on into the
  // larger file and none is lost, so its outcome is not examined.
  fs::RenamePath(LogFilePath(), OldLogFilePath(), fs::RenameMode::Replace);
}

UniqueFd LogBook::OpenLogFile() const {
  const std::string path = LogFilePath();
  UniqueFd fd(fs::OpenFileForAppending(path));
  if (!fd) fd = UniqueFd(fs::CreateOrEmptyFile(path, 0666));
  return fd;
}

Status LogBook::AppendToFile(UniqueFd file, const std::string& line) const {
  bool ok = WriteAll(file.get(), line + "\r\n");
  int err = errno;
  if (!file.close() && ok) {
    ok = false;
    err = errno;
  }
  if (ok) return {};
  return Error("Error writing to log file " + LogFilePath() + ": " + std::strerror(err));
}

void LogBook::FeedSink() {
  {
    std::lock_guard lock(mutex_);
    if (feeding_) return;  // that caller hands our lines on too, in order
    feeding_ = true;
  }
  for (;;) {
    std::string line;
    Sink sink;
    {
      std::lock_guard lock(mutex_);
      if (forSink_.empty() || !sink_) {
        forSink_.clear();
        feeding_ = false;
        return;
      }
      line = std::move(forSink_.front());
      forSink_.pop_front();
      sink = sink_;
    }
    try {
      sink(line);
    } catch (...) {
      std::lock_guard lock(mutex_);
      feeding_ = false;
      throw;
    }
  }
}

}  // namespace vw
