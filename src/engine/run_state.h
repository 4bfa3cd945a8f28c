#pragma once
// The state of the backup run that the main window (or the headless tool) shares with the
// engine. The flags are atomics and the texts are guarded, so the engine may run on the
// window's thread with event pumping or on a worker thread while the window reads them.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>

#include "util/progress_throttle.h"

namespace vw {

// Who asked a run to stop: the user (Abort, Ctrl-C) or the system (log-off, the program
// closing or ending). The run's outcome tells the two apart: a run the user stopped was ended
// by the user, one the system stopped has failed.
enum class AbortCause { User, System };

class RunState {
 public:
  std::atomic<bool> running{false};
  std::atomic<bool> abort{false};
  std::atomic<bool> paused{false};
  std::atomic<bool> stopCopy{false};  // asks the file copy in progress to stop

  std::string ActiveBackupName() const;
  void SetActiveBackupName(std::string name);
  std::string LastCopyErrorMsg() const;
  void SetLastCopyErrorMsg(std::string text);

  // The Abort button: sets abort and stopCopy and stops the archiver, once.
  void AbortButtonClick() { RequestAbort(AbortCause::User); }
  // The same, remembering who asked (the first request counts).
  void RequestAbort(AbortCause cause);
  AbortCause LastAbortCause() const { return abortCause_; }
  // The archive code registers how to stop the archive being written (empty: none).
  void SetAbortArchiver(std::function<void()> hook);

  // Every tenth report of a file copy lets pending events run; the count goes on from one
  // copy, and one run, to the next.
  ProgressThrottle copyProgressPump{10};

 private:
  mutable std::mutex mutex_;
  std::string activeBackupName_;
  std::string lastCopyErrorMsg_;
  std::function<void()> abortArchiver_;
  std::atomic<AbortCause> abortCause_{AbortCause::User};
};

}  // namespace vw
