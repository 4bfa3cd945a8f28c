#pragma once
// What each pass hands back to the run: whether it went through without a failure, and the
// counts that the run's summary lines report and its next steps decide on.
// These are outcomes, not an error channel: a pass has logged each failure already, and the
// counts are reported after a failure too, so `ok` sits beside them rather than in a Result.

namespace vw {

// The changed-files review. `ok` is false when the user cancelled, and on abort.
struct ReviewCounts {
  bool ok = true;
  bool cancelledByUser = false;
  int changes = 0;      // lines about new and changed source files: work for the copy pass
  int notOnSource = 0;  // lines about backup files gone from the source: work for the deletion
};

// The synchronized deletion. `ok` is false when an entry could not be deleted, and on abort.
struct DeletionCounts {
  bool ok = true;
  int deleted = 0;  // files and folders removed from the backup
};

// The copy pass. `ok` is false when a folder or file failed, and on abort.
struct CopyCounts {
  bool ok = true;
  int copied = 0;
  // Copies started; a pass that an abort ended between two files reports every source
  // record instead.
  int attempted = 0;
};

}  // namespace vw
