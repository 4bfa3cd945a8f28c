/*
 * The texts and the archiver hook are read and written only under `mutex_`; the flags are atomics.
 */
#include "engine/run_state.h"

namespace vw {

std::string RunState::ActiveBackupName() const {
  std::lock_guard lock(mutex_);
  return activeBackupName_;
}

void RunState::SetActiveBackupName(std::string name) {
  std::lock_guard lock(mutex_);
  activeBackupName_ = std::move(name);
}

std::string RunState::LastCopyErrorMsg() const {
  std::lock_guard lock(mutex_);
  return lastCopyErrorMsg_;
}

void RunState::SetLastCopyErrorMsg(std::string text) {
  std::lock_guard lock(mutex_);
  lastCopyErrorMsg_ = std::move(text);
}

void RunState::RequestAbort(AbortCause cause) {
  if (abort) return;
  abortCause_ = cause;
  // Only the caller that flips `abort` goes on. The hook is copied under the lock and called
  // outside it, so it may call back into this object without blocking on `mutex_`.
  if (abort.exchange(true)) return;
  stopCopy = true;
  std::function<void()> hook;
  {
    std::lock_guard lock(mutex_);
    hook = abortArchiver_;
  }
  if (hook) hook();
}

void RunState::SetAbortArchiver(std::function<void()> hook) {
  std::lock_guard lock(mutex_);
  abortArchiver_ = std::move(hook);
}

}  // namespace vw
