/*
 * Implements the headless host. Every box, log line and error is written under one mutex, and each
 * first erases the progress line on standard error if one is drawn, so text never lands in the
 * middle of it. Confirm and ShowChanges print the question with the fixed answer that --yes chose,
 * then return that same answer. The progress setters do nothing unless progress was enabled at
 * construction. Otherwise they store the two bars' positions and captions and redraw at most every
 * 100 ms, and hiding both bars clears the line.
 */
#include "cli/cli_host.h"

#include <cstdio>

namespace vw::cli {
namespace {

// "\r" breaks a box's line; on a terminal that is a new line.
std::string BoxText(std::string text) {
  for (char& c : text)
    if (c == '\r') c = '\n';
  return text;
}

}  // namespace

void CliHost::Box(const std::string& kind, const std::string& text, const std::string& answer) {
  std::lock_guard lock(mutex_);
  // "\r\033[K" returns to the start of the line and erases it; drawn_ is reset so no later write
  // erases a line that is no longer there.
  if (drawn_) std::fputs("\r\033[K", stderr);
  drawn_ = false;
  std::printf("[%s] %s%s%s\n", kind.c_str(), BoxText(text).c_str(), answer.empty() ? "" : " -> ",
              answer.c_str());
  std::fflush(stdout);
}

void CliHost::PrintLogLine(const std::string& line) {
  std::lock_guard lock(mutex_);
  if (drawn_) std::fputs("\r\033[K", stderr);
  drawn_ = false;
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

bool CliHost::Confirm(const std::string& text) {
  // The answer is printed beside the question, so a run's output shows what was decided without
  // anyone having been asked.
  Box("confirm", text, yes_ ? "Yes" : "No");
  return yes_;
}
void CliHost::ShowError(const std::string& text) {
  Box("error", text, "");
}
void CliHost::ShowWarning(const std::string& text) {
  Box("warning", text, "");
}
void CliHost::ShowInformation(const std::string& text) {
  Box("information", text, "");
}

void CliHost::ReportError(const std::string& text) {
  std::lock_guard lock(mutex_);
  if (drawn_) std::fputs("\r\033[K", stderr);
  drawn_ = false;
  std::fprintf(stderr, "vaultwick-cli: %s\n", text.c_str());
  std::fflush(stderr);
}

ChangesAnswer CliHost::ShowChanges(const std::vector<std::string>& lines) {
  std::string text = "Changed files:";
  for (const std::string& line : lines) text += "\n  " + line;
  Box("changes", text, yes_ ? "Continue" : "Cancel Backup");
  return yes_ ? ChangesAnswer::Continue : ChangesAnswer::CancelBackup;
}

void CliHost::SetProgressPosition(ProgressBar bar, int position) {
  if (!progress_) return;
  std::lock_guard lock(mutex_);
  position_[static_cast<int>(bar)] = position;
  DrawProgress(false);
}

void CliHost::SetProgressCaption(ProgressBar bar, const std::string& caption) {
  if (!progress_) return;
  std::lock_guard lock(mutex_);
  caption_[static_cast<int>(bar)] = caption;
  DrawProgress(false);
}

void CliHost::SetProgressVisible(ProgressBar bar, bool visible) {
  if (!progress_) return;
  std::lock_guard lock(mutex_);
  visible_[static_cast<int>(bar)] = visible;
  // Only when both bars are hidden is the line erased. DrawProgress prints both slots while either
  // is visible, so a hidden bar's last values stay on the line.
  if (!visible_[0] && !visible_[1] && drawn_) {
    std::fputs("\r\033[K", stderr);
    drawn_ = false;
  }
}

void CliHost::DrawProgress(bool force) {
  if (!visible_[0] && !visible_[1]) return;
  // A few redraws a second are plenty, and cost nothing against the copying.
  auto now = std::chrono::steady_clock::now();
  // Updates within 100 ms of the last draw are stored but not shown. For example, updates at 0, 40
  // and 120 ms draw at 0 and 120, and the second draw shows the values from 40 and 120 together.
  if (!force && now - lastDraw_ < std::chrono::milliseconds(100)) return;
  lastDraw_ = now;
  std::fprintf(stderr, "\r\033[K%3d%% %s | %3d%% %s", position_[0], caption_[0].c_str(),
               position_[1], caption_[1].c_str());
  std::fflush(stderr);
  drawn_ = true;
}

}  // namespace vw::cli
