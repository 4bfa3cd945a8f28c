#pragma once
// What every pass of a run reads and reports through: the live settings, the log book, the
// host (progress bars, boxes, event pumping) and the run state.

#include <cstddef>
#include <string>

#include "engine/copy_decision.h"
#include "engine/run_state.h"
#include "host/host.h"
#include "logbook/log_book.h"
#include "settings/settings.h"

namespace vw {

class BackupFolders;
class VersionStore;

struct EngineContext {
  const Settings& settings;
  LogBook& log;
  Host& host;
  RunState& state;
  int fileBarPosition = 0;  // the file bar's position as last set, which the passes compare
  // Where the run keeps what it deletes or replaces; none when versions are off.
  const VersionStore* versions = nullptr;
  // The run's target and mirror, held from its start to its end; none outside a run.
  BackupFolders* folders = nullptr;
  // The backup folder was found moved or replaced (its line is logged): the passes stop.
  bool backupLost = false;
  // The target's file system stamps files in local time (FAT, exFAT): found once per run.
  bool targetStoresLocalTimes = false;

  HourShiftRule HourShift() const { return {settings.ignoreHourShift, targetStoresLocalTimes}; }
  void Log(const std::string& text) { log.Add(text); }
  // A line written only when "Show all actions in Log book" is on.
  void LogAction(const std::string& text) {
    if (settings.showActions) log.Add(text);
  }
  void SetFileBar(int position) {
    fileBarPosition = position;
    host.SetProgressPosition(ProgressBar::File, position);
  }
  // A pass's place among its records: the file bar at `position`, its caption "i of n", and
  // pending events run.
  void ShowRecordProgress(int position, std::size_t i, std::size_t n) {
    SetFileBar(position);
    host.SetProgressCaption(ProgressBar::File, std::to_string(i) + " of " + std::to_string(n));
    host.ProcessMessages();
  }
};

}  // namespace vw
