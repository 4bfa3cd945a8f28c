#pragma once
// How one backup run ended, built by the run from what its steps and passes reported. The
// tool's exit status, the scheduler and the desktop's notices read it; Backup's own Boolean
// (the run went through to its last step) stays for the callers that want only that.

namespace vw {

enum class RunVerdict {
  NotStarted,           // refused at once: a run is active or an abort is pending
  Succeeded,            // went through to its end and nothing reported a failure
  CompletedWithErrors,  // went through to its end, but files, folders or the archive failed
  Failed,               // could not do its work: item or folder missing, folders refused, an
                        // exception, or stopped by the system (log-off, program exit)
  EndedByUser,          // the user ended it: No at the prompt, Yes at the free-space question,
                        // "Cancel Backup" in the review, the Abort button
};

struct RunOutcome {
  RunVerdict verdict = RunVerdict::NotStarted;
  bool reachedEnd = false;  // Backup's result: the run went through to its last step

  bool Succeeded() const { return verdict == RunVerdict::Succeeded; }
};

}  // namespace vw
