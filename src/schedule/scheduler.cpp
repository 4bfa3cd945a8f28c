/*
 * Builds one tick's input from the settings, the run state, the view, the retry holds and the
 * target watch, and lets DecideTick choose what to do. It then sends each field the decision set
 * to the host and the view. For a due row it calls the backup function and records how that run
 * ended. Holds that have ended and stale target looks are dropped before the decision, so neither
 * keeps a finished wait alive.
 */
#include "schedule/scheduler.h"

namespace vw {

Scheduler::Scheduler(const Settings& settings, Host& host, RunState& state, SchedulerView& view,
                     BackupFunction backup)
    : settings_(settings),
      host_(host),
      state_(state),
      view_(view),
      backup_(std::move(backup)),
      clock_(Now) {}

TickOutcome Scheduler::Tick() {
  TickOutcome outcome;
  // The clock is read once, so the holds, the target looks and the decision all share the same
  // moment.
  TickInput input(settings_.backupList, clock_());
  holds_.DropEnded(input.now);
  input.retryHolds = &holds_;
  targets_.DropStale(input.now);
  // Captures now by value. The target watch remembers misses, so a missing folder is looked at
  // again only once kTargetLookSpacing has passed, not on every tick.
  input.targetPresent = [this, now = input.now](const BackupItem& item) {
    return targets_.Present(item.Target(), now);
  };
  input.settingsWindowShowing = view_.SettingsWindowShowing();
  input.running = state_.running;
  input.paused = state_.paused;
  input.activeBackupName = state_.ActiveBackupName();
  input.overallPosition = view_.OverallPosition();
  const TickDecision decision = DecideTick(input);
  // With the settings window showing, nothing on the window changes and the outcome stays empty,
  // with started false.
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
    // Copies: the run stamps its item in the list.
    const BackupItem& item = settings_.backupList[*decision.startRow];
    // The item's source is also passed as the backup name.
    const std::string source = item.Source();
    const std::string target = item.Target();
    outcome.started = true;
    if (backup_) outcome.run = backup_(source, source, target);
    RunEnded(source, target, outcome.run.verdict);
  }
  return outcome;
}

void Scheduler::RunEnded(const std::string& source, const std::string& target, RunVerdict verdict) {
  if (verdict == RunVerdict::NotStarted) return;  // nothing ran (or it runs elsewhere)
  if (verdict == RunVerdict::Failed) {
    // The clock is read again after the run returns, so a long run does not use up any of the
    // retry delay.
    holds_.Hold(source, target, clock_() + kRetryDelay);
  } else {
    holds_.Release(source, target);
  }
}

}  // namespace vw
