#pragma once
// The once-a-second scheduler tick: decides from the backup list, the run state, the failed
// items' retry holds and the waited-for target folders, then applies the decision to the
// window and starts the due item through Backup.

#include <functional>
#include <string>

#include "engine/run_outcome.h"
#include "engine/run_state.h"
#include "host/host.h"
#include "schedule/retry_holds.h"
#include "schedule/target_watch.h"
#include "schedule/tick_decision.h"
#include "settings/settings.h"

namespace vw {

// The parts of the main window the tick drives beyond what the host offers. Every member
// has a do-nothing default, so a headless host can use the class as it is.
class SchedulerView {
 public:
  virtual ~SchedulerView() = default;
  virtual bool SettingsWindowShowing() const { return false; }
  virtual int OverallPosition() const { return 0; }
  // Abort button shown while running; Settings button and logo shown while not.
  virtual void ShowRunButtons(bool /*running*/) {}
  virtual void SetPauseButtonVisible(bool /*visible*/) {}
  virtual void SetPauseButtonColour(Rgb /*endColour*/) {}
  virtual void SetAbortButtonColour(Rgb /*endColour*/) {}
  virtual void SetStatusColour(Rgb /*colour*/) {}
  virtual void SetTrayHint(const std::string& /*hint*/) {}
};

// Runs (or starts) the item: Backup(backupname, source, target) and how it ended. A host that
// runs the item elsewhere answers with the default outcome and learns the real one later.
using BackupFunction = std::function<RunOutcome(
    const std::string& backupname, const std::string& source, const std::string& target)>;

struct TickOutcome {
  bool started = false;  // Backup was called for a due item
  RunOutcome run;        // how that run ended
  std::string status;    // the status text shown, when the tick set one
};

class Scheduler {
 public:
  Scheduler(const Settings& settings, Host& host, RunState& state, SchedulerView& view,
            BackupFunction backup);

  TickOutcome Tick();
  // A run of the item has ended (a host that runs items elsewhere tells it here): a failed
  // run holds the item back for kRetryDelay from now, any other ending releases it.
  void RunEnded(const std::string& source, const std::string& target, RunVerdict verdict);

  void SetClock(std::function<DayNumber()> clock) { clock_ = std::move(clock); }
  // How a waited-for target folder is looked at (IsDirectory unless set).
  void SetTargetTest(TargetWatch::FolderTest test) { targets_ = TargetWatch(std::move(test)); }

 private:
  const Settings& settings_;
  Host& host_;
  RunState& state_;
  SchedulerView& view_;
  BackupFunction backup_;
  std::function<DayNumber()> clock_;
  RetryHolds holds_;
  TargetWatch targets_;
};

}  // namespace vw
