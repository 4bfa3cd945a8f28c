#pragma once
// The run's progress in the tray hint: the share of the source's files the copy pass has
// gone through, read from the overall bar ("checking for changed files (i/n)" during the
// copy pass). Before the copy pass it is 0 %, after it 100 %; it never goes back within a run.

#include <string>

namespace vw::app {

class FilesProgress {
 public:
  void Reset() { percent_ = 0; }
  // The overall bar as it stands; returns the percent of files.
  int Update(const std::string& overallCaption, int overallPosition);
  int Percent() const { return percent_; }

 private:
  int percent_ = 0;
};

// The tray hint with a last line "<percent>% of files", kept within the hint's 127
// characters by shortening what comes before it.
std::string HintWithFilesPercent(const std::string& hint, int percent);

}  // namespace vw::app
