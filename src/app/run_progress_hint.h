#pragma once
// The run's progress in the tray hint: the share of the source's files the copy pass has
// gone through, read from the overall bar ("checking for changed files (i/n)" during the
// copy pass). Before the copy pass it is 0 %, after it 100 %; it never goes back within one
// item's run, and each item (of a Backup-button run, say) counts its own files.

#include <string>

namespace vw::app {

class FilesProgress {
 public:
  void Reset() {
    percent_ = 0;
    item_.clear();
  }
  // The item being backed up and the overall bar as it stands; returns the percent of files.
  int Update(const std::string& item, const std::string& overallCaption, int overallPosition);

 private:
  int percent_ = 0;
  std::string item_;
};

// The tray hint with a last line "<percent>% of files", kept within the hint's 127
// characters by shortening what comes before it.
std::string HintWithFilesPercent(const std::string& hint, int percent);

}  // namespace vw::app
