#pragma once
// The archive made after a backup run: each mirrored folder packed into (or brought up to
// date in) a ZIP archive in the archive folder, reported in the log book, with its progress
// on the file bar and stopped by the run's abort.

#include <functional>
#include <string>
#include <vector>

#include "engine/run_state.h"
#include "host/host.h"
#include "logbook/log_book.h"
#include "settings/settings.h"
#include "util/datetime.h"
#include "util/progress_throttle.h"

namespace vw {

class ArchiveCreator {
 public:
  ArchiveCreator(const Settings& settings, LogBook& log, Host& host, RunState& state);

  // One archive per non-empty line of `folders`; true when every archive was made.
  [[nodiscard]] bool CreateArchive(const std::vector<std::string>& folders);

  // The archive of `folder`, read through `heldFolder`, a descriptor of it held open: what
  // its path leads to meanwhile does not count. True when it was made.
  [[nodiscard]] bool ArchiveHeldFolder(const std::string& folder, int heldFolder);

  void SetClock(std::function<DayNumber()> clock) { clock_ = std::move(clock); }
  void SetThreads(unsigned threads) { threads_ = threads; }

 private:
  // `heldFolder` -1: the folder is read by its path.
  bool ArchiveFolder(const std::string& folder, int heldFolder = -1);
  // The archiver's progress event: every twentieth one updates the file bar and pumps events.
  void ProgressEvent(int percent, const std::string& item);

  const Settings& settings_;
  LogBook& log_;
  Host& host_;
  RunState& state_;
  std::function<DayNumber()> clock_;
  unsigned threads_ = 0;
  // Every twentieth event; the count goes on across archives, as the events are counted for
  // the process.
  ProgressThrottle refresh_{20};
};

}  // namespace vw
