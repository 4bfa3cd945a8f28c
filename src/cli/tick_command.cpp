#include "cli/tick_command.h"

namespace vw {

int TickCommand(const Settings& settings, Host& host, RunState& state, const BackupFunction& backup,
                std::ostream& out, const std::function<DayNumber()>& clock) {
  // Headless: no settings window, no buttons; the default view does nothing.
  SchedulerView view;
  Scheduler scheduler(settings, host, state, view, backup);
  scheduler.SetClock(clock);
  const TickOutcome outcome = scheduler.Tick();
  if (outcome.started) return outcome.run.Succeeded() && !state.abort ? 0 : 1;
  if (!outcome.status.empty()) out << outcome.status << "\n";
  return 0;
}

}  // namespace vw
