/*
 * Turns SIGTERM and SIGHUP into a call of onEnd on the window's thread through a pipe. The handler
 * only writes a byte; a QSocketNotifier on the read end wakes the event loop, which drains the
 * pipe and then calls onEnd.
 */
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <QSocketNotifier>

#include "app/session_end_signals.h"

namespace vw::app {
namespace {

// File-level, so the signal handler can reach it; -1 until pipe2 succeeds.
int signalPipe[2] = {-1, -1};

// Only a write is safe in a signal handler: the byte wakes the window's thread.
void OnSessionEndSignal(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

}  // namespace

struct SessionEndSignals::Watch {
  std::function<void()> onEnd;
  std::unique_ptr<QSocketNotifier> notifier;
};

SessionEndSignals::SessionEndSignals(std::function<void()> onEnd)
    : watch_(std::make_unique<Watch>()) {
  watch_->onEnd = std::move(onEnd);
  // When the pipe cannot be made, no notifier or handler is set, and the destructor then does
  // nothing.
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
  watch_->notifier = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
  Watch* watch = watch_.get();
  QObject::connect(watch->notifier.get(), &QSocketNotifier::activated, [watch] {
    char bytes[16];
    // The read end is non-blocking, so this loop empties it and stops; several quick signals lead
    // to one onEnd call.
    while (::read(signalPipe[0], bytes, sizeof bytes) > 0) {
    }
    watch->onEnd();
  });
  struct sigaction action {};
  action.sa_handler = OnSessionEndSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGHUP, &action, nullptr);
}

SessionEndSignals::~SessionEndSignals() {
  if (!watch_->notifier) return;
  signal(SIGTERM, SIG_DFL);
  signal(SIGHUP, SIG_DFL);
  watch_->notifier.reset();
  ::close(signalPipe[0]);
  ::close(signalPipe[1]);
}

}  // namespace vw::app
