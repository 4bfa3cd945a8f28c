#include "schedule/tick_decision.h"

#include <cmath>

#include "settings/backup_items.h"
#include "util/text.h"

namespace vw {
namespace {

constexpr std::size_t kTrayHintLimit = 127;

double Fraction(double value) {
  return value - std::floor(value);
}

}  // namespace

std::optional<double> RemainingTime(const BackupItem& item, DayNumber now) {
  const BackupType type = item.Type();
  if (type != BackupType::DefinedInterval && type != BackupType::TimeOfDay) return std::nullopt;
  if (!item.Interval()) return std::nullopt;
  const double interval = *item.Interval();
  // A time of day may be midnight, written 0:00:00 (or 24:00:00); an interval must be longer
  // than nothing.
  const bool timeOfDay = type == BackupType::TimeOfDay;
  if (timeOfDay ? !(interval >= 0) : !(interval > 0)) return std::nullopt;
  const DayNumber last = item.LastBackup().value_or(0);  // unreadable: backed up long ago

  if (!timeOfDay) return interval - (now - last);
  const double slot = Fraction(interval);  // whole days in the interval do not count
  const double daysBack = std::floor(now) - std::floor(last);
  // Backed up today (or dated ahead): tomorrow's slot. Yesterday or earlier: today's slot,
  // so a daily item runs every day and not every other day.
  if (daysBack <= 0) return slot + 1 - Fraction(now);
  return slot - Fraction(now);
}

TickDecision DecideTick(const TickInput& input) {
  TickDecision decision;
  if (input.settingsWindowShowing) {
    decision.ignored = true;
    return decision;
  }
  decision.showAbort = input.running;
  if (input.running) {
    decision.caption = FormatFixed(input.overallPosition, 1) + "% " + input.activeBackupName;
  }
  if (input.paused) {
    // Without a run's name the status would read "Backing up  PAUSED" over nothing running.
    decision.status = input.activeBackupName.empty()
                          ? std::string("Scheduled backups PAUSED")
                          : "Backing up " + input.activeBackupName + " PAUSED";
    decision.pauseColour = kLightRed;
    // Shown, however the pause was given (the tray's menu too), so the window can undo it.
    decision.pauseButtonVisible = true;
    return decision;
  }
  decision.pauseColour = kWhite;
  if (input.running) {
    decision.pauseButtonVisible = true;
    decision.status = "Backing up " + input.activeBackupName + "..";
    decision.abortColour = kLightRed;
    return decision;
  }

  decision.pauseButtonVisible = false;
  decision.abortColour = kWhite;
  if (input.items.empty()) {
    decision.status = "NO BACKUP ITEMS DEFINED";
    return decision;
  }

  decision.clearAbort = true;
  DayNumber earliest = input.now;
  bool anyScheduled = false;
  std::optional<double> nearest;
  std::string nearestName;
  bool nearestIsRetry = false;
  const BackupItem* waiting = nullptr;  // the first due item whose target has not arrived
  const std::string stamp = DateTimeToText(input.now);
  for (std::size_t row = 0; row < input.items.size(); ++row) {
    const BackupItem& item = input.items[row];
    // An item whose row would not read back whole is kept as it stands and never run.
    if (!BackupItemRunnable(item, stamp)) continue;
    if (item.LastBackup() && *item.LastBackup() < earliest) earliest = *item.LastBackup();

    std::optional<double> remaining = RemainingTime(item, input.now);
    if (!remaining) continue;
    anyScheduled = true;
    // A failed item waits for its retry, however long it has been due; a hold never brings
    // an item forward.
    bool retry = false;
    if (input.retryHolds) {
      const std::optional<DayNumber> notBefore =
          input.retryHolds->NotBefore(item.Source(), item.Target());
      const double untilRetry = notBefore ? *notBefore - input.now : 0;
      if (untilRetry > 0 && untilRetry > *remaining) {
        remaining = untilRetry;
        retry = true;
      }
    }
    if (*remaining < 0) {
      // It waits quietly for its target instead of failing on it; the items after it go on.
      if (item.StartsWhenTargetArrives() && input.targetPresent && !input.targetPresent(item)) {
        if (!waiting) waiting = &item;
        continue;
      }
      // One start per tick, the first due row; the next ones follow on later ticks.
      decision.startRow = row;
      return decision;
    }
    if (!nearest || *remaining < *nearest) {
      nearest = remaining;
      nearestName = item.Source();
      nearestIsRetry = retry;
    }
  }

  if (waiting) {
    decision.status = "Waiting for target folder " + waiting->Target() + ".";
    decision.statusColour = kStatusGreen;
  } else if (!anyScheduled) {
    decision.status = "Last backup done: " + DateTimeToText(earliest) + ".";
    decision.statusColour = kStatusBlack;
  } else {
    decision.status = FormatInterval(*nearest) +
                      (nearestIsRetry ? " to retry of " : " to backup of ") + nearestName + ".";
    decision.statusColour = kStatusGreen;
  }
  return decision;
}

std::string TrayHint(const std::string& status) {
  return Utf8Substr("Vaultwick\r" + status, 0, kTrayHintLimit);
}

}  // namespace vw
