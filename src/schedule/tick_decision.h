#pragma once
// What one scheduler tick does, decided from the backup list, the clock, the run state, the
// failed items' retry holds and what is known of the waited-for target folders alone: which
// due item to start, or the status text with its colour, and the state of the buttons. Nothing
// here touches the window or the disk; the tick handler applies the decision.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "schedule/retry_holds.h"
#include "settings/backup_items.h"
#include "util/datetime.h"
#include "util/rgb.h"

namespace vw {

inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kLightRed{255, 128, 128};
inline constexpr Rgb kStatusBlack{0, 0, 0};
inline constexpr Rgb kStatusGreen{0, 128, 0};

struct TickInput {
  TickInput(const std::vector<BackupItem>& backupList, DayNumber tickTime)
      : items(backupList), now(tickTime) {}

  const std::vector<BackupItem>& items;  // the backup list
  DayNumber now = 0;
  bool settingsWindowShowing = false;
  bool running = false;
  bool paused = false;
  std::string activeBackupName;
  int overallPosition = 0;                 // the overall progress bar
  const RetryHolds* retryHolds = nullptr;  // failed items waiting for their retry
  // Whether a due item that starts when its target arrives finds its target folder; asked
  // only for such items. Without it every target counts as there.
  std::function<bool(const BackupItem&)> targetPresent;
};

struct TickDecision {
  bool ignored = false;    // the settings window is showing: the tick does nothing at all
  bool showAbort = false;  // the Settings button and the logo show exactly when this is false
  std::optional<std::string> caption;  // main window caption and application title
  std::optional<bool> pauseButtonVisible;
  std::optional<Rgb> pauseColour;     // the Pause button's gradient end colour
  std::optional<Rgb> abortColour;     // the Abort button's gradient end colour
  std::optional<std::string> status;  // the status line and the tray hint
  std::optional<Rgb> statusColour;
  bool clearAbort = false;
  std::optional<std::size_t> startRow;  // the due item to start with Backup
};

TickDecision DecideTick(const TickInput& input);

// Days until the item is due (below 0: due), or nothing when the scheduler never starts it.
std::optional<double> RemainingTime(const BackupItem& item, DayNumber now);

// The tray icon's hint: "Vaultwick", a line break and the status, at most 127 characters.
std::string TrayHint(const std::string& status);

}  // namespace vw
