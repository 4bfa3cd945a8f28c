#pragma once
// The tray's notice about a scheduled run that did not succeed while nobody watched: it names
// the item when the run failed or ended with errors. A run the user ended (No at the prompt,
// "Cancel Backup", Abort) gives no notice.

#include <optional>
#include <string>

#include "engine/run_outcome.h"

namespace vw::app {

// The notice's text for a run of `backupname` that ended so; nothing when no notice is due.
std::optional<std::string> FailureNotice(const std::string& backupname, const RunOutcome& outcome);

}  // namespace vw::app
