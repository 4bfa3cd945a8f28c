#pragma once
// The steps of one backup run once its item is stamped and its header written: check the
// folders, list both trees, ask about free space, review the changes, delete what is gone
// from the source, copy what is new or changed, report the time taken and hand the mirror to
// the after-backup actions. Each step writes its own lines; what the steps report decides
// how the run ended.

#include <functional>
#include <optional>
#include <string>

#include "engine/after_backup_actions.h"
#include "engine/engine_context.h"
#include "engine/fast_copy.h"
#include "engine/pass_counts.h"
#include "engine/run_folders.h"
#include "engine/run_outcome.h"
#include "engine/tree_listings.h"
#include "engine/versions/version_store.h"

namespace vw {

// What the engine hands each run besides its context.
struct RunSetup {
  const AfterBackupActions& afterBackup;
  const CopyIo* copyIo = nullptr;
  bool parallelListing = true;
  const std::function<double()>& elapsed;  // seconds on a steady clock
  double start = 0;                        // the run's start on that clock
};

class BackupRun {
 public:
  BackupRun(EngineContext& context, const RunSetup& setup) : context_(context), setup_(setup) {}
  ~BackupRun() {
    context_.versions = nullptr;
    context_.folders = nullptr;
  }
  BackupRun(const BackupRun&) = delete;
  BackupRun& operator=(const BackupRun&) = delete;

  RunOutcome Steps(int row, const std::string& itemSource, const std::string& itemTarget);

 private:
  [[nodiscard]] bool ListSourceTree(const std::string& itemSource);
  [[nodiscard]] bool ListBackupTree();
  void ReviewChanges();
  void DeletionPass();
  void CopyPass();
  void ReportTimeTaken();
  void AfterBackup();
  // The archive of the mirror, through the descriptor the run holds it by; false on failure.
  bool ArchiveMirror(const AfterBackupActions& actions);
  // With versions on, what the passes delete or replace is kept (and old runs' folders go).
  void KeepVersions(const std::string& itemSource, const std::string& itemTarget);
  void PruneVersions();

  // Without a review both passes run; a review that did not end well stops both, and one
  // that found nothing for a pass leaves that pass out.
  bool DeletionWanted() const { return !review_ || (review_->ok && review_->notOnSource != 0); }
  bool CopyWanted() const { return !review_ || (review_->ok && review_->changes != 0); }
  RunOutcome AbortedEarly();
  // How an abort ends the run: by the user's hand or the system's.
  RunVerdict AbortedVerdict() const;
  // An abort outranks everything else, then the user's cancel, then any failure.
  RunOutcome Outcome() const;

  EngineContext& context_;
  const RunSetup setup_;
  std::optional<RunFolders> folders_;
  std::optional<TreeListings> listings_;
  std::optional<ReviewCounts> review_;
  std::optional<VersionStore> versions_;
  bool errors_ = false;
  bool cancelledByUser_ = false;
  bool interruptionLogged_ = false;  // a pass wrote its own line about the abort
};

}  // namespace vw
