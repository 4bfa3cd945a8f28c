#pragma once
// The notice about a scheduled run that did not succeed (shown from the tray, or in the status
// line where there is no tray): it names the item when the run failed or ended with errors. A
// run the user ended (No at the prompt, "Cancel Backup", Abort) gives no notice.

#include <optional>
#include <string>

#include "engine/run_outcome.h"

namespace vw::app {

// The notice's text for a run of `backupname` that ended so; nothing when no notice is due.
std::optional<std::string> FailureNotice(const std::string& backupname, const RunOutcome& outcome);

}  // namespace vw::app
