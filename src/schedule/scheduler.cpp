#include "schedule/scheduler.h"

#include "settings/backup_items.h"

namespace vw {

Scheduler::Scheduler(const Settings& settings, Host& host, RunState& state, SchedulerView& view,
                     BackupFunction backup)
    : settings_(settings),
      host_(host),
      state_(state),
      view_(view),
      backup_(std::move(backup)),
      clock_(Now) {}

TickOutcome Scheduler::Timer1Timer() {
  TickOutcome outcome;
  // A copy: a Backup started below stamps its row while the decision is still in hand.
  const std::vector<std::string> rows = settings_.backupList;
  TickInput input(rows, clock_());
  holds_.DropEnded(input.now);
  input.retryHolds = &holds_;
  input.settingsWindowShowing = view_.SettingsWindowShowing();
  input.running = state_.running;
  input.paused = state_.paused;
  input.activeBackupName = state_.ActiveBackupName();
  input.overallPosition = view_.OverallPosition();
  const TickDecision decision = DecideTick(input);
  if (decision.ignored) return outcome;

  view_.ShowRunButtons(decision.showAbort);
  if (decision.caption) {
    host_.SetCaption(*decision.caption);
    host_.SetApplicationTitle(*decision.caption);
  }
  if (decision.pauseColour) view_.SetPauseButtonColour(*decision.pauseColour);
  if (decision.pauseButtonVisible) view_.SetPauseButtonVisible(*decision.pauseButtonVisible);
  if (decision.abortColour) view_.SetAbortButtonColour(*decision.abortColour);
  if (decision.clearAbort) state_.abort = false;
  if (decision.status) {
    view_.SetTrayHint(TrayHint(*decision.status));
    host_.SetStatusText(*decision.status);
    if (decision.statusColour) view_.SetStatusColour(*decision.statusColour);
    outcome.status = *decision.status;
  }
  if (decision.startRow) {
    const int row = static_cast<int>(*decision.startRow);
    const std::string source = GetColValue(rows, row, kColSource);
    const std::string target = GetColValue(rows, row, kColTarget);
    outcome.started = true;
    if (backup_) outcome.run = backup_(source, source, target);
    RunEnded(source, target, outcome.run.status);
  }
  return outcome;
}

void Scheduler::RunEnded(const std::string& source, const std::string& target, RunStatus status) {
  if (status == RunStatus::NotStarted) return;  // nothing ran (or it runs elsewhere)
  if (status == RunStatus::Failed) {
    holds_.Hold(source, target, clock_() + kRetryDelay);
  } else {
    holds_.Release(source, target);
  }
}

}  // namespace vw
