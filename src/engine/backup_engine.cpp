#include "engine/backup_engine.h"

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <future>
#include <optional>
#include <system_error>

#include "engine/build_file_list.h"
#include "engine/change_review.h"
#include "engine/copy_pass.h"
#include "engine/delete_pass.h"
#include "engine/file_inventory.h"
#include "engine/long_path.h"
#include "engine/root_mapping.h"
#include "settings/backup_items.h"
#include "settings/item_folders.h"
#include "util/datetime.h"
#include "util/paths.h"
#include "util/text.h"

namespace vw {
namespace {

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The run's way out after its start, whatever the way: bars hidden, running cleared,
// caption and title back.
class RunEnd {
 public:
  RunEnd(Host& host, RunState& state) : host_(host), state_(state), caption_(host.Caption()) {}
  ~RunEnd() {
    host_.SetProgressVisible(ProgressBar::Overall, false);
    host_.SetProgressVisible(ProgressBar::File, false);
    state_.running = false;
    state_.SetActiveBackupName("");
    host_.SetCaption(caption_);
    host_.SetApplicationTitle(caption_);
  }

 private:
  Host& host_;
  RunState& state_;
  std::string caption_;
};

}  // namespace

std::string ElapsedText(double seconds) {
  const double s = std::fabs(seconds);
  if (s > 500) return FormatFixed(s / 3600, 2) + " h).";
  if (s > 100) return FormatFixed(s / 60, 2) + " min).";
  return FormatFixed(s, 2) + " s).";
}

BackupEngine::BackupEngine(Settings& settings, SettingsStore& store, LogBook& log, Host& host,
                           RunState& state)
    : settings_(settings),
      store_(store),
      log_(log),
      host_(host),
      state_(state),
      elapsed_(SteadySeconds) {}

RunStatus BackupEngine::AbortedStatus() const {
  return state_.LastAbortCause() == AbortCause::User ? RunStatus::EndedByUser : RunStatus::Failed;
}

RunOutcome BackupEngine::Run(const std::string& backupname, const std::string& Asource,
                             const std::string& Atarget) {
  if (state_.abort) return {};
  if (state_.running.exchange(true)) return {};
  RunEnd end(host_, state_);
  EngineContext context{settings_, log_, host_, state_};
  int row = -1;
  try {
    host_.SetProgressCaption(ProgressBar::Overall, "");
    host_.SetProgressCaption(ProgressBar::File, "");
    host_.SetProgressVisible(ProgressBar::Overall, true);
    host_.SetProgressVisible(ProgressBar::File, true);
    context.Log("");

    row = FindBackupRow(settings_.backupList, Asource, Atarget);
    if (row < 0) {
      context.Log("Failed to locate S:" + Asource + " T:" + Atarget);
      return {RunStatus::Failed, false};
    }
    if (!StampLastBackup(settings_.backupList, row, DateTimeToText(Now()))) {
      context.Log(OverlongBackupItemLine(Asource, Atarget));
      return {RunStatus::Failed, false};
    }
    // A stamp that cannot be saved stops the run, as a refused write does everywhere.
    if (const std::string error = store_.SaveBackupTimes(settings_); !error.empty()) {
      host_.RestoreWindow();
      host_.ShowError(error);
      return {RunStatus::Failed, false};
    }

    if (settings_.promptbefore) {
      host_.RestoreWindow();
      if (!host_.Confirm("Ready to start backup now?\r" + backupname))
        return {RunStatus::EndedByUser, false};
    }

    host_.SetStatusText("Backing up " + Asource + "..");
    context.Log("--- [" + Asource + "] BACKUP STARTED ---");
    if (settings_.showchanged) context.Log("--- show changed files");
    if (settings_.skipexceptions) context.Log("--- skip exceptions");
    if (settings_.dontcreatedir) context.Log("--- skip directory creation");
    if (settings_.synchronize) context.Log("--- synchronize backup");
    if (settings_.showactions) context.Log("--- show all actions");
    if (settings_.autoarchive) context.Log("--- creating archive after backup");
    state_.SetActiveBackupName(backupname);
  } catch (const std::exception& e) {
    host_.ReportError(e.what());  // the log book itself failed: its file cannot be written
    return {RunStatus::Failed, false};
  } catch (...) {
    return {RunStatus::Failed, false};  // the log book itself failed before the run began
  }

  const double start = elapsed_();
  try {
    return RunSteps(context, row, Asource, Atarget, start);
  } catch (const std::exception& e) {
    try {
      context.Log(std::string("..exception: ") + e.what());
      if (!settings_.skipexceptions) {
        host_.RestoreWindow();
        host_.ShowError("Exception during backup!");
      }
      context.Log("Backup failed (" + ElapsedText(elapsed_() - start));
    } catch (...) {
    }
  } catch (...) {
    try {
      context.Log("..exception: unknown error");
      context.Log("Backup failed (" + ElapsedText(elapsed_() - start));
    } catch (...) {
    }
  }
  return {RunStatus::Failed, false};
}

RunOutcome BackupEngine::RunSteps(EngineContext& context, int row, const std::string& Asource,
                                  const std::string& Atarget, double start) {
  const std::string source = LongPathName(Asource);
  const std::string target = LongPathName(Atarget);
  if (!IsDirectory(Asource)) {
    context.Log("Source folder [" + source + "] not available.. Skipping.");
    return {RunStatus::Failed, false};
  }
  if (!IsDirectory(Atarget)) {
    context.Log("Target folder [" + target + "] not available.. Skipping.");
    return {RunStatus::Failed, false};
  }

  // What the passes report decides the outcome; an abort outranks everything else.
  bool errors = false;
  bool cancelledByUser = false;
  bool interruptionLogged = false;
  auto abortedEarly = [&] {
    context.Log("..Aborted by user.");
    return RunOutcome{AbortedStatus(), false};
  };

  // The target folder is resolved once (a link the user typed is followed) and every pass
  // works in that one physical folder. Folders laid out so that a run would delete or nest
  // what it must keep end the run before anything is touched.
  const ItemFolderCheck folders =
      CheckItemFolders(Asource, Atarget, settings_.backupList, row, FolderRulesOf(settings_));
  if (folders.problem != FolderProblem::None) {
    context.Log(ItemFolderLogLine(folders));
    return {RunStatus::Failed, false};
  }
  const std::string workingTarget =
      folders.name.empty() ? AddBackslash(folders.workingFolder) : folders.workingFolder;
  struct stat working;
  const bool workingExists = StatLong(workingTarget, working, true);
  if (workingExists && !S_ISDIR(working.st_mode)) {
    context.Log("Backup folder [" + workingTarget +
                "] is a link or a file, not a folder.. Skipping.");
    return {RunStatus::Failed, false};
  }
  // The archive is named after the folder as the item names it.
  const std::string archivedFolder =
      LongPathName(AddBackslash(target) + MirrorSubfolderName(settings_, Asource));

  FileInventory sourceList, backupList;
  // An abort stops the listings too, so it ends a run over a large tree at once. The source
  // listing never enters the working folder (reached through a link); the target listing
  // never follows a link.
  InventoryOptions sourceOptions;
  sourceOptions.masks = &settings_.maskList;
  sourceOptions.abort = &state_.abort;
  if (workingExists) sourceOptions.skipFolder = {working.st_dev, working.st_ino};
  InventoryOptions targetOptions;
  targetOptions.masks = &settings_.maskList;
  targetOptions.removeCopyTemporaries = true;
  targetOptions.abort = &state_.abort;
  targetOptions.followLinks = false;
  // The target tree is listed on a second thread while the source is listed here; its
  // lines are written when the run reaches them, so the log reads as if one came after the
  // other.
  std::future<void> targetListing;
  if (parallelListing_) {
    try {
      targetListing = std::async(std::launch::async,
                                 [&] { BuildFileList(backupList, workingTarget, targetOptions); });
    } catch (const std::system_error&) {
    }
  }
  auto finishTargetListing = [&] {
    if (targetListing.valid()) {
      targetListing.get();
    } else {
      BuildFileList(backupList, workingTarget, targetOptions);
    }
  };
  // Whatever way the run leaves, the second thread is done before the lists go.
  struct Join {
    std::future<void>& f;
    ~Join() {
      if (f.valid()) f.wait();
    }
  } join{targetListing};

  host_.SetProgressCaption(ProgressBar::Overall, "generating file lists");
  context.Log("Generating source file list [" + source + "]..");
  BuildFileList(sourceList, Asource, sourceOptions);
  if (state_.abort) return abortedEarly();
  context.LogAction("..found " + std::to_string(sourceList.Count()) + " files.");
  // What could not be read is missing from this backup: the run tells so and counts it.
  const std::string sourcePrefix = EffectivePrefix(sourceList, source);
  for (const std::string& folder : sourceList.FailedFolders()) {
    context.Log("..folder " + sourcePrefix + folder + " could not be read.");
    errors = true;
  }

  TargetSubfolderName(context, Asource);  // its note on a very long name

  if (settings_.promptspace && !state_.abort) {
    std::int64_t available = 0, total = 0;
    // A working folder that does not exist yet lies on the target folder's volume.
    bool known =
        DiskFreeSpace(workingTarget, available, total) || DiskFreeSpace(target, available, total);
    if (known) {
      const std::int64_t mb = available / 1024 / 1024;
      if (mb < SpaceLimitMegabytes(settings_)) {
        host_.RestoreWindow();
        if (host_.Confirm("Only " + std::to_string(mb) + " MBytes free on target drive " +
                          workingTarget.substr(0, 1) + ". Abort backup?")) {
          context.Log("..Aborted by user.");
          return {RunStatus::EndedByUser, false};
        }
      }
    }
  }

  host_.SetProgressPosition(ProgressBar::Overall, 10);
  context.Log("Generating backup file list [" + workingTarget + "]..");
  finishTargetListing();
  if (state_.abort) return abortedEarly();
  context.LogAction("..found " + std::to_string(backupList.Count()) + " files.");

  // Without a review both passes run; one that found nothing for a pass leaves it out.
  std::optional<ReviewCounts> review;
  bool passesAllowed = true;
  if (settings_.showchanged && !state_.abort) {
    context.LogAction("Making list of changed files..");
    review = ListChangedFiles(context, sourceList, backupList, source, workingTarget);
    if (review->ok) {
      if (review->changes > 0 || review->notOnSource > 0 || settings_.showactions)
        context.Log(".." + std::to_string(review->changes + review->notOnSource) +
                    " files differ.");
    } else {
      context.Log("..error(s) on checking changed files.");
      passesAllowed = false;
      cancelledByUser = review->cancelledByUser;
      errors = errors || !review->cancelledByUser;
      interruptionLogged = state_.abort;
    }
  }

  host_.SetProgressPosition(ProgressBar::Overall, 20);
  if (passesAllowed && settings_.synchronize && !state_.abort &&
      (!review || review->notOnSource != 0)) {
    host_.SetProgressCaption(ProgressBar::Overall, "checking files to delete");
    context.Log("Checking for files to delete from backup..");
    const DeletionCounts deletion =
        DeleteRemovedFiles(context, sourceList, backupList, source, workingTarget);
    const std::string deleted = std::to_string(deletion.deleted);
    if (deletion.ok) {
      if (deletion.deleted > 0 || settings_.showactions)
        context.Log(".." + deleted + " files deleted from backup.");
    } else {
      context.Log("..error(s) while copying, " + deleted + " files deleted.");
      errors = true;
      interruptionLogged = state_.abort;
    }
  }

  host_.SetProgressPosition(ProgressBar::Overall, 40);
  if (passesAllowed && (!review || review->changes != 0) && !state_.abort) {
    context.Log("Checking for new and changed files..");
    const CopyCounts copy =
        CopyNewAndChanged(context, sourceList, backupList, source, workingTarget, copyIo_);
    const std::string counts = std::to_string(copy.copied) + "/" + std::to_string(copy.attempted);
    if (!copy.ok) {
      context.Log("..error(s) while copying, " + counts + " files copied");
      errors = true;
    } else if (copy.copied > 0 || settings_.showactions) {
      context.Log(".." + counts + " files copied");
    }
  } else if (state_.abort && !interruptionLogged && !cancelledByUser) {
    // An abort that came between two passes still says that the copying did not happen.
    context.Log("..copy interrupted by user.");
  }

  sourceList.Clear();
  backupList.Clear();
  host_.SetProgressCaption(ProgressBar::Overall, "");
  context.Log("Backup ready (" + ElapsedText(elapsed_() - start));

  host_.SetProgressPosition(ProgressBar::Overall, 97);
  if (settings_.autoarchive && !state_.abort && !settings_.autoarchivefolder.empty()) {
    if (IsDirectory(settings_.autoarchivefolder)) {
      host_.SetProgressCaption(ProgressBar::Overall, "archiving files");
      if (actions_.createArchive && !actions_.createArchive({archivedFolder})) errors = true;
      if (settings_.removeold && actions_.removeOldArchives && !actions_.removeOldArchives())
        errors = true;
    } else {
      context.Log("Archive folder doesn't exist " + settings_.autoarchivefolder);
      errors = true;
    }
  }
  host_.SetProgressPosition(ProgressBar::Overall, 100);

  RunStatus status = errors ? RunStatus::CompletedWithErrors : RunStatus::Succeeded;
  if (cancelledByUser) status = RunStatus::EndedByUser;
  if (state_.abort) status = AbortedStatus();
  return {status, true};
}

}  // namespace vw
