#include "engine/backup_engine.h"

#include <chrono>
#include <vector>

#include "engine/backup_run.h"
#include "settings/backup_items.h"
#include "util/datetime.h"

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

// Each run starts its bars from nothing: the last run left them at 100, which the caption and
// the tray's share of files would otherwise show until this run's first step.
void ShowProgressBars(Host& host) {
  host.SetProgressPosition(ProgressBar::Overall, 0);
  host.SetProgressPosition(ProgressBar::File, 0);
  host.SetProgressCaption(ProgressBar::Overall, "");
  host.SetProgressCaption(ProgressBar::File, "");
  host.SetProgressVisible(ProgressBar::Overall, true);
  host.SetProgressVisible(ProgressBar::File, true);
}

}  // namespace

BackupEngine::BackupEngine(Settings& settings, SettingsStore& store, LogBook& log, Host& host,
                           RunState& state)
    : settings_(settings),
      store_(store),
      log_(log),
      host_(host),
      state_(state),
      elapsed_(SteadySeconds) {}

RunOutcome BackupEngine::Run(const std::string& backupname, const std::string& itemSource,
                             const std::string& itemTarget) {
  if (state_.abort) return {};
  if (state_.running.exchange(true)) return {};
  RunEnd end(host_, state_);
  StampedRow stamped;
  const RunOutcome outcome = StampAndRun(backupname, itemSource, itemTarget, stamped);
  // A failed run backed nothing up: the item keeps the last backup it really had, so the
  // schedule tries it again instead of waiting a whole interval.
  if (outcome.verdict == RunVerdict::Failed) PutStampBack(stamped);
  return outcome;
}

void BackupEngine::PutStampBack(const StampedRow& stamped) {
  std::vector<BackupItem>& rows = settings_.backupList;
  if (stamped.row < 0 || static_cast<std::size_t>(stamped.row) >= rows.size()) return;
  BackupItem& row = rows[static_cast<std::size_t>(stamped.row)];
  if (row != stamped.after) return;  // changed since: not ours to undo
  row = stamped.before;
  if (!stamped.saved) return;  // the file never held the stamp
  // Refused, the file would count the item as backed up at the next start: say so.
  try {
    if (const Status saved = store_.SaveBackupTimes(settings_); !saved.ok()) {
      host_.RestoreWindow();
      host_.ShowError(saved.error());
    }
  } catch (...) {
    // The run's outcome says it failed already; what went wrong in putting the stamp back
    // must not escape from the run's end.
  }
}

RunOutcome BackupEngine::StampAndRun(const std::string& backupname, const std::string& itemSource,
                                     const std::string& itemTarget, StampedRow& stamped) {
  EngineContext context{settings_, log_, host_, state_};
  std::optional<int> row;
  try {
    ShowProgressBars(host_);
    context.Log("");
    row = StampItem(context, itemSource, itemTarget, stamped);
    if (!row) return {RunVerdict::Failed, false};
    if (!AskBeforeStart(backupname)) return {RunVerdict::EndedByUser, false};
    LogRunHeader(context, backupname, itemSource);
  } catch (const std::exception& e) {
    host_.ReportError(e.what());  // the log book itself failed: its file cannot be written
    return {RunVerdict::Failed, false};
  } catch (...) {
    return {RunVerdict::Failed, false};  // the log book itself failed before the run began
  }

  const double start = elapsed_();
  try {
    BackupRun run(context, {actions_, copyIo_, parallelListing_, elapsed_, start});
    return run.Steps(*row, itemSource, itemTarget);
  } catch (const std::exception& e) {
    ReportException(context, e.what(), start);
  } catch (...) {
    ReportException(context, nullptr, start);
  }
  return {RunVerdict::Failed, false};
}

std::optional<int> BackupEngine::StampItem(EngineContext& context, const std::string& itemSource,
                                           const std::string& itemTarget, StampedRow& stamped) {
  const int row = FindBackupRow(settings_.backupList, itemSource, itemTarget);
  if (row < 0) {
    context.Log("Failed to locate S:" + itemSource + " T:" + itemTarget);
    return std::nullopt;
  }
  const BackupItem before = settings_.backupList[static_cast<std::size_t>(row)];
  // The row was found above: the only failure left is a row too long, which the line names.
  if (!StampLastBackup(settings_.backupList, row, DateTimeToText(Now())).ok()) {
    context.Log(OverlongBackupItemLine(itemSource, itemTarget));
    return std::nullopt;
  }
  stamped = {row, before, settings_.backupList[static_cast<std::size_t>(row)], false};
  // A stamp that cannot be saved stops the run, as a refused write does everywhere.
  if (const Status saved = store_.SaveBackupTimes(settings_); !saved.ok()) {
    host_.RestoreWindow();
    host_.ShowError(saved.error());
    return std::nullopt;
  }
  stamped.saved = true;
  return row;
}

bool BackupEngine::AskBeforeStart(const std::string& backupname) {
  if (!settings_.promptBefore) return true;
  host_.RestoreWindow();
  return host_.Confirm("Ready to start backup now?\r" + backupname);
}

void BackupEngine::LogRunHeader(EngineContext& context, const std::string& backupname,
                                const std::string& itemSource) {
  host_.SetStatusText("Backing up " + itemSource + "..");
  context.Log("--- [" + itemSource + "] BACKUP STARTED ---");
  if (settings_.showChanged) context.Log("--- show changed files");
  if (settings_.skipExceptions) context.Log("--- skip exceptions");
  if (settings_.dontCreateDir) context.Log("--- skip directory creation");
  if (settings_.synchronize) context.Log("--- synchronize backup");
  if (settings_.showActions) context.Log("--- show all actions");
  if (settings_.autoArchive) context.Log("--- creating archive after backup");
  if (settings_.keepVersionsDays == kKeepVersionsUnreadable)
    context.Log(
        "--- keepversionsdays is not a whole number from 0 to 36500: keeping every deleted or "
        "replaced file, removing none");
  state_.SetActiveBackupName(backupname);
}

void BackupEngine::ReportException(EngineContext& context, const char* what, double start) {
  try {
    // An exception of unknown kind has no message, and shows no box.
    context.Log(std::string("..exception: ") + (what ? what : "unknown error"));
    if (what && !settings_.skipExceptions) {
      host_.RestoreWindow();
      host_.ShowError("Exception during backup!");
    }
    context.Log("Backup failed (" + ElapsedText(elapsed_() - start));
  } catch (...) {
    // The log book itself failed: the run's outcome still says it failed.
  }
}

}  // namespace vw
