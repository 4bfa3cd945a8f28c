#include <windows.h>

#include <io.h>

#include <cstdio>
#include <cstdlib>

#include "cli/process_setup.h"

namespace vw::cli {
namespace {

RunState* watched = nullptr;  // set once, before the handler is installed

BOOL WINAPI OnConsoleEvent(DWORD event) {
  if (!watched) return FALSE;
  watched->RequestAbort(event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? AbortCause::User
                                                                           : AbortCause::System);
  // Ctrl-C and Ctrl-Break are handled here; for a closing console, log-off or shut-down the
  // system ends the process after the handler returns, so the run gets this moment.
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  ::Sleep(2000);
  return TRUE;
}

}  // namespace

void PrepareStopRequests() {}

void WatchStopRequests(RunState& state) {
  watched = &state;
  ::SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

bool ErrorOutputIsTerminal() {
  return _isatty(_fileno(stderr)) != 0;
}

// The C runtime's descriptors have no limit to raise short of its own table.
void RaiseDescriptorLimit() {}

}  // namespace vw::cli
