/*
 * Runs one item's steps in fixed order over a shared EngineContext: hold the folders, set up kept
 * versions, list both trees, ask about free space, review, delete, copy, then report time, archive
 * and prune. Steps set errors_, cancelledByUser_ and interruptionLogged_, and Outcome folds them
 * with the abort flag into the verdict. Early exits return reachedEnd false, and a lost backup
 * folder always gives Failed.
 */
#include "engine/backup_run.h"

#include "engine/backup_folders.h"
#include "engine/build_file_list.h"
#include "engine/change_review.h"
#include "engine/copy_pass.h"
#include "engine/delete_pass.h"
#include "engine/elapsed_text.h"
#include "engine/free_space_question.h"
#include "engine/local_time_drive.h"
#include "engine/root_mapping.h"
#include "engine/versions/versions_place.h"
#include "util/datetime.h"
#include "util/paths.h"

namespace vw {

RunOutcome BackupRun::Steps(int row, const std::string& itemSource, const std::string& itemTarget) {
  folders_ = CheckRunFolders(context_, row, itemSource, itemTarget);
  if (!folders_) return {RunVerdict::Failed, false};
  // The passes reach the backup only through these held folders; backupLost is reset so that an
  // earlier run's loss does not stop this one.
  context_.folders = &*folders_->held;
  context_.backupLost = false;
  context_.targetStoresLocalTimes = StoresLocalTimes(folders_->target);
  KeepVersions(itemSource, itemTarget);
  // The listings are made before the source is listed, so with parallelListing the target can be
  // listed alongside it; FinishTarget later completes it.
  listings_.emplace(context_.settings, context_.state, *folders_, setup_.parallelListing);
  if (!ListSourceTree(itemSource)) return AbortedEarly();
  NoteVeryLongMirrorName(context_, itemSource);
  // The free-space question comes after the source listing and before the backup listing is
  // finished; answering to stop ends the run as EndedByUser with reachedEnd false.
  if (UserEndsRunForSpace(context_, folders_->workingTarget, folders_->target))
    return {RunVerdict::EndedByUser, false};
  if (!ListBackupTree()) return AbortedEarly();
  ReviewChanges();
  DeletionPass();
  // A backup folder moved or replaced under the run ends it: what it wrote is no longer
  // where the backup is looked for.
  if (context_.backupLost) return {RunVerdict::Failed, false};
  CopyPass();
  // The copy pass may have found the loss itself; otherwise the folders are checked once more
  // before the time, archive and pruning steps rely on them.
  if (context_.backupLost || !BackupStillInPlace(context_)) return {RunVerdict::Failed, false};
  ReportTimeTaken();
  AfterBackup();
  PruneVersions();
  return Outcome();
}

void BackupRun::KeepVersions(const std::string& itemSource, const std::string& itemTarget) {
  // Zero days keeps no versions at all; any other value, including kKeepVersionsUnreadable, sets
  // up the place where deleted and replaced files go.
  if (context_.settings.keepVersionsDays == 0) return;
  versions_.emplace(VersionsPlaceOf(itemSource, itemTarget, context_.settings.dontCreateDir), Now(),
                    &*folders_->held);
  context_.versions = &*versions_;
}

void BackupRun::PruneVersions() {
  // A non-positive value, such as the unreadable marker, keeps every version and removes none.
  if (!versions_ || context_.state.abort || context_.settings.keepVersionsDays <= 0) return;
  for (const VersionLogLine& line : versions_->Prune(context_.settings.keepVersionsDays, Now())) {
    if (line.detail) {
      context_.LogAction(line.text);
    } else {
      context_.Log(line.text);
      // Only summary lines that start with "..failed" count as errors; detail lines go to the
      // action log.
      if (line.text.rfind("..failed", 0) == 0) errors_ = true;
    }
  }
}

bool BackupRun::ListSourceTree(const std::string& itemSource) {
  context_.host.SetProgressCaption(ProgressBar::Overall, "generating file lists");
  context_.Log("Generating source file list [" + folders_->source + "]..");
  listings_->ListSource(itemSource);
  if (context_.state.abort) return false;
  const FileInventory& source = listings_->source;
  context_.LogAction("..found " + std::to_string(source.Count()) + " files.");
  // What could not be read is missing from this backup: the run tells so and counts it.
  const std::string sourcePrefix = EffectivePrefix(source, folders_->source);
  // Each unreadable source folder is logged under the prefix the listing used and marks the run as
  // having errors, without stopping it.
  for (const std::string& folder : source.FailedFolders()) {
    context_.Log("..folder " + sourcePrefix + folder + " could not be read.");
    errors_ = true;
  }
  return true;
}

bool BackupRun::ListBackupTree() {
  context_.host.SetProgressPosition(ProgressBar::Overall, 10);
  context_.Log("Generating backup file list [" + folders_->workingTarget + "]..");
  listings_->FinishTarget();
  if (context_.state.abort) return false;
  const FileInventory& backup = listings_->target;
  context_.LogAction("..found " + std::to_string(backup.Count()) + " files.");
  // What the backup holds there is unknown: the passes leave it alone, and the run counts it.
  const std::string backupPrefix = EffectivePrefix(backup, folders_->workingTarget);
  for (const std::string& folder : backup.FailedFolders()) {
    context_.Log("..folder " + backupPrefix + folder + " could not be read.");
    errors_ = true;
  }
  return true;
}

void BackupRun::ReviewChanges() {
  if (!context_.settings.showChanged || context_.state.abort) return;
  context_.LogAction("Making list of changed files..");
  review_ = ListChangedFiles(context_, listings_->source, listings_->target, folders_->source,
                             folders_->workingTarget);
  if (review_->ok) {
    if (review_->changes > 0 || review_->notOnSource > 0 || context_.settings.showActions)
      context_.Log(".." + std::to_string(review_->changes + review_->notOnSource) +
                   " files differ.");
    return;
  }
  context_.Log("..error(s) on checking changed files.");
  // A review the user cancelled makes the verdict EndedByUser rather than an error, unless an
  // abort decides; an abort seen here is recorded so CopyPass does not log its interruption line
  // again.
  cancelledByUser_ = review_->cancelledByUser;
  errors_ = errors_ || !review_->cancelledByUser;
  interruptionLogged_ = context_.state.abort;
}

void BackupRun::DeletionPass() {
  context_.host.SetProgressPosition(ProgressBar::Overall, 20);
  if (!context_.settings.synchronize || context_.state.abort || !DeletionWanted()) return;
  context_.host.SetProgressCaption(ProgressBar::Overall, "checking files to delete");
  context_.Log("Checking for files to delete from backup..");
  const DeletionCounts deletion = DeleteRemovedFiles(context_, listings_->source, listings_->target,
                                                     folders_->source, folders_->workingTarget);
  const std::string deleted = std::to_string(deletion.deleted);
  if (deletion.ok) {
    if (deletion.deleted > 0 || context_.settings.showActions)
      context_.Log(".." + deleted + " files deleted from backup.");
    return;
  }
  context_.Log("..error(s) while copying, " + deleted + " files deleted.");
  errors_ = true;
  // An abort seen after a failed deletion counts as logged already, so CopyPass does not add its
  // interruption line.
  interruptionLogged_ = context_.state.abort;
}

void BackupRun::CopyPass() {
  context_.host.SetProgressPosition(ProgressBar::Overall, 40);
  if (context_.state.abort || !CopyWanted()) {
    // An abort that came between two passes still says that the copying did not happen.
    if (context_.state.abort && !interruptionLogged_ && !cancelledByUser_)
      context_.Log("..copy interrupted by user.");
    return;
  }
  context_.Log("Checking for new and changed files..");
  const CopyCounts copy =
      CopyNewAndChanged(context_, listings_->source, listings_->target, folders_->source,
                        folders_->workingTarget, setup_.copyIo);
  const std::string counts = std::to_string(copy.copied) + "/" + std::to_string(copy.attempted);
  if (!copy.ok) {
    context_.Log("..error(s) while copying, " + counts + " files copied");
    errors_ = true;
  } else if (copy.copied > 0 || context_.settings.showActions) {
    context_.Log(".." + counts + " files copied");
  }
}

void BackupRun::ReportTimeTaken() {
  listings_->Clear();
  context_.host.SetProgressCaption(ProgressBar::Overall, "");
  context_.Log("Backup ready (" + ElapsedText(setup_.elapsed() - setup_.start));
}

void BackupRun::AfterBackup() {
  const Settings& settings = context_.settings;
  const AfterBackupActions& actions = setup_.afterBackup;
  context_.host.SetProgressPosition(ProgressBar::Overall, 97);
  // Archiving needs autoArchive, no abort and a named archive folder; a named folder that is not a
  // directory is an error, not a silent skip.
  if (settings.autoArchive && !context_.state.abort && !settings.autoArchiveFolder.empty()) {
    if (IsDirectory(settings.autoArchiveFolder)) {
      context_.host.SetProgressCaption(ProgressBar::Overall, "archiving files");
      if (!ArchiveMirror(actions)) errors_ = true;
      if (settings.removeOld && actions.removeOldArchives && !actions.removeOldArchives())
        errors_ = true;
    } else {
      context_.Log("Archive folder doesn't exist " + settings.autoArchiveFolder);
      errors_ = true;
    }
  }
  context_.host.SetProgressPosition(ProgressBar::Overall, 100);
}

bool BackupRun::ArchiveMirror(const AfterBackupActions& actions) {
  const int held = folders_->held->Mirror();
  // The held mirror is archived through its descriptor when that action is set and the mirror
  // exists; otherwise its name goes to createArchive, and with neither action set archiving counts
  // as success.
  if (actions.createArchiveOfHeld && held >= 0)
    return actions.createArchiveOfHeld(folders_->archivedFolder, held);
  return !actions.createArchive || actions.createArchive({folders_->archivedFolder});
}

RunOutcome BackupRun::AbortedEarly() {
  context_.Log("..Aborted by user.");
  return {AbortedVerdict(), false};
}

RunVerdict BackupRun::AbortedVerdict() const {
  // Only an abort the user caused ends as EndedByUser; any other cause makes the run Failed.
  return context_.state.LastAbortCause() == AbortCause::User ? RunVerdict::EndedByUser
                                                             : RunVerdict::Failed;
}

RunOutcome BackupRun::Outcome() const {
  RunVerdict verdict = errors_ ? RunVerdict::CompletedWithErrors : RunVerdict::Succeeded;
  if (cancelledByUser_) verdict = RunVerdict::EndedByUser;
  // Order decides: an abort overrides a cancelled review, which overrides errors, so errors plus a
  // user abort give EndedByUser; reachedEnd stays true because the run reached its end.
  if (context_.state.abort) verdict = AbortedVerdict();
  return {verdict, true};
}

}  // namespace vw
