#pragma once
// `vaultwick-cli tick`: one scheduler tick for cron. Starts the first due backup item through
// Backup, or prints the status text when none is due.

#include <functional>
#include <ostream>

#include "engine/run_state.h"
#include "host/host.h"
#include "schedule/scheduler.h"
#include "settings/settings.h"
#include "util/datetime.h"

namespace vw {

// Exit code as for `run`: 0, or 1 when the started run did not succeed (also when it was
// interrupted: the run state's abort set, as SIGINT and SIGTERM do).
int TickCommand(const Settings& settings, Host& host, RunState& state, const BackupFunction& backup,
                std::ostream& out, const std::function<DayNumber()>& clock = Now);

}  // namespace vw
