#pragma once
// What the command-line program asks of its process, one form per platform
// (process_setup_posix.cpp, process_setup_windows.cpp).

#include "engine/run_state.h"

namespace vw::cli {

// Called first, before any thread starts: on Linux SIGINT and SIGTERM are blocked, so every
// thread leaves them to the watcher.
void PrepareStopRequests();
// From here on the user's Ctrl-C (and Ctrl-Break) asks `state` to abort as the Abort button
// does; the system ending the session or the process (SIGTERM, closing the console, log-off,
// shut-down) asks it as the system. The run ends at its next check.
void WatchStopRequests(RunState& state);
// True when the error output is a terminal (or console), which shows the progress line.
bool ErrorOutputIsTerminal();
// Deep trees keep one descriptor per level open while they are listed.
void RaiseDescriptorLimit();

}  // namespace vw::cli
