#pragma once
// One backup run of one backup item, from its guard to its summary line: stamps the item (and
// puts the stamp back when the run fails), lists both trees (at the same time, on two
// threads), warns about free space, shows the review, runs the deletion and copy passes,
// reports the elapsed time and hands the working target folder to the after-backup actions.

#include <functional>
#include <optional>
#include <string>

#include "engine/after_backup_actions.h"
#include "engine/elapsed_text.h"
#include "engine/engine_context.h"
#include "engine/fast_copy.h"
#include "engine/run_outcome.h"
#include "engine/run_state.h"
#include "host/host.h"
#include "logbook/log_book.h"
#include "settings/settings.h"
#include "settings/settings_store.h"

namespace vw {

class BackupEngine {
 public:
  BackupEngine(Settings& settings, SettingsStore& store, LogBook& log, Host& host, RunState& state);

  // True only when the run went through to its end (also when passes reported failures).
  [[nodiscard]] bool Backup(const std::string& backupName, const std::string& source,
                            const std::string& target) {
    return Run(backupName, source, target).reachedEnd;
  }
  // The same run, telling how it ended.
  RunOutcome Run(const std::string& backupName, const std::string& source,
                 const std::string& target);

  RunState& State() { return state_; }
  void SetAfterBackupActions(AfterBackupActions actions) { actions_ = std::move(actions); }
  // Seconds on a steady clock, for the elapsed-time line.
  void SetElapsedClock(std::function<double()> clock) { elapsed_ = std::move(clock); }
  // Lists source and target one after the other instead of at the same time.
  void SetParallelListing(bool parallel) { parallelListing_ = parallel; }
  void SetCopyIo(const CopyIo* io) { copyIo_ = io; }

 private:
  // The item as the run found it and as it stamped it, and whether the settings file took
  // the stamp.
  struct StampedRow {
    int row = -1;
    BackupItem before, after;
    bool saved = false;
  };
  RunOutcome StampAndRun(const std::string& backupname, const std::string& itemSource,
                         const std::string& itemTarget, StampedRow& stamped);
  void PutStampBack(const StampedRow& stamped);
  // The item's row once its last-backup time is stamped and saved, or none after saying why.
  std::optional<int> StampItem(EngineContext& context, const std::string& itemSource,
                               const std::string& itemTarget, StampedRow& stamped);
  // False when the user answered No to "Ready to start backup now?".
  bool AskBeforeStart(const std::string& backupname);
  void LogRunHeader(EngineContext& context, const std::string& backupname,
                    const std::string& itemSource);
  // The lines of an exception that ended the run, and its box unless exceptions are skipped.
  void ReportException(EngineContext& context, const char* what, double start);

  Settings& settings_;
  SettingsStore& store_;
  LogBook& log_;
  Host& host_;
  RunState& state_;
  AfterBackupActions actions_;
  std::function<double()> elapsed_;
  bool parallelListing_ = true;
  const CopyIo* copyIo_ = nullptr;
};

}  // namespace vw
