#pragma once
// The host of the headless tool: every box's text printed to standard output with the
// answer given (No / Cancel Backup unless --yes), progress on standard error when that is
// a terminal.

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "host/host.h"

namespace vw::cli {

class CliHost : public Host {
 public:
  CliHost(bool yes, bool progressToTerminal) : yes_(yes), progress_(progressToTerminal) {}

  bool Confirm(const std::string& text) override;
  void ShowError(const std::string& text) override;
  void ShowWarning(const std::string& text) override;
  void ShowInformation(const std::string& text) override;
  void ReportError(const std::string& text) override;
  ChangesAnswer ShowChanges(const std::vector<std::string>& lines) override;

  void SetProgressPosition(ProgressBar bar, int position) override;
  void SetProgressCaption(ProgressBar bar, const std::string& caption) override;
  void SetProgressVisible(ProgressBar bar, bool visible) override;

  // A log book line to standard output (the progress line, if drawn, is cleared first).
  void PrintLogLine(const std::string& line);

 private:
  void Box(const std::string& kind, const std::string& text, const std::string& answer);
  void DrawProgress(bool force);

  bool yes_;
  bool progress_;
  std::mutex mutex_;
  int position_[2] = {0, 0};
  std::string caption_[2];
  bool visible_[2] = {false, false};
  bool drawn_ = false;
  std::chrono::steady_clock::time_point lastDraw_{};
};

}  // namespace vw::cli
