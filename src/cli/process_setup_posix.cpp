/*
 * Blocks SIGINT and SIGTERM in the first thread so that threads started later inherit the mask. A
 * detached thread then takes these signals with sigwait and turns each into an abort request:
 * SIGINT as the user's and SIGTERM as the system's.
 */
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <thread>

#include "cli/process_setup.h"

namespace vw::cli {
namespace {

sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

}  // namespace

void PrepareStopRequests() {
  const sigset_t signals = StopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

void WatchStopRequests(RunState& state) {
  std::thread([&state] {
    const sigset_t signals = StopSignals();
    int signal = 0;
    // The loop ends only if sigwait fails, so each further Ctrl-C asks for an abort again.
    while (sigwait(&signals, &signal) == 0)
      state.RequestAbort(signal == SIGINT ? AbortCause::User : AbortCause::System);
  }).detach();
}

bool ErrorOutputIsTerminal() {
  return isatty(STDERR_FILENO) == 1;
}

void RaiseDescriptorLimit() {
  struct rlimit limit;
  // Raises the soft limit on open descriptors to the hard limit; when either call fails, the limit
  // stays as it was.
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
  }
}

}  // namespace vw::cli
