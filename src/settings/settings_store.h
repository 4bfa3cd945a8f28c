#pragma once
// The settings file "Vaultwick.ini" in the data folder: loading the live settings, saving
// them, saving the backup list alone, and the windows' geometry keys. Every operation opens
// the file, and each write replaces it once, atomically; a refused write leaves the old file
// whole and fails with "Unable to write to <path>" for the caller's error box.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings.h"
#include "util/datetime.h"
#include "util/result.h"

namespace vw {

inline constexpr const char* kSettingsFileName = "Vaultwick.ini";
inline constexpr const char* kSettingsSection = "settings";
inline constexpr const char* kChangesSection = "changes";
inline constexpr const char* kStartupEntryName = "Vaultwick";
// More rows than this in a counted list are not loaded: a damaged count must not exhaust memory.
inline constexpr int kMaxListRows = 100000;

struct WindowRect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const WindowRect&) const = default;
};

struct SettingsWindowGeometry {
  WindowRect rect;                                          // sleft, stop, swidth, sheight
  std::array<int, 5> headerWidths{170, 170, 125, 75, 125};  // hc1s0 .. hc1s4
  bool operator==(const SettingsWindowGeometry&) const = default;
};

struct MainWindowGeometry {
  WindowRect rect;               // left, top, width, height
  DayNumber lastBackupTime = 0;  // lastbackuptime
};

// The data folder, with a trailing "/": `overrideFolder` when given (created when missing);
// otherwise the program file's own folder when "Vaultwick.ini" stands beside it; otherwise
// $XDG_DATA_HOME/vaultwick/ (default ~/.local/share/vaultwick/), created when missing.
std::string ChooseDataFolder(const std::string& programFile,
                             const std::string& overrideFolder = "");

class IniFile;
// Success when a settings file read into `ini` can be used; else the reason it cannot.
Status CheckUsable(const IniFile& ini);

class SettingsStore {
 public:
  // `dataFolder` as chosen by ChooseDataFolder; the first-start flag is taken here.
  explicit SettingsStore(const std::string& dataFolder);

  const std::string& DataFolder() const { return dataFolder_; }  // ends with "/"
  const std::string& SettingsFilePath() const { return settingsFile_; }
  bool FirstStart() const { return firstStart_; }  // the settings file was missing

  // Called after each successful SaveBackupTimes (the select-backup dialog refreshes).
  void SetBackupTimesSavedHook(std::function<void()> hook) { backupTimesSaved_ = std::move(hook); }

  // Reads every setting and both lists into `settings`; the current values serve as defaults.
  // startWithSystem and prioritydrop's priority are the system's (ApplySystemSettings).
  // A file that is there but fails to read leaves the defaults, and every write is then
  // refused until a load succeeds: a read error of a moment must not let the defaults
  // replace the user's file.
  void LoadSettings(Settings& settings) const;
  // Why the last LoadSettings could not read the file; success when it could.
  const Status& LastLoad() const { return lastLoad_; }
  // Each fails with the box text of the first value that cannot be stored, or with "Unable to
  // write to <settings file>".
  Status SaveSettings(const Settings& settings) const;
  Status SaveBackupTimes(const Settings& settings) const;
  // The excluded folders alone (excludefolder_count, excludefolder0 ...).
  Status SaveExcludedFolders(const Settings& settings) const;

  // Reads the file as LoadSettings does and says what the user must be told at start: the
  // notes on backup items kept as they stand and never run. It fails when the file cannot be
  // used at all (it exists but cannot be read, or holds text but no section of ours); the
  // settings are then the defaults, and every write is refused ("Unable to write to ..."), so
  // the file is never replaced.
  Result<std::vector<std::string>> CheckSettingsFile() const;

  // Window geometry. Reads return the designed values for missing keys.
  SettingsWindowGeometry ReadSettingsWindowGeometry(const SettingsWindowGeometry& designed) const;
  Status WriteSettingsWindowGeometry(const SettingsWindowGeometry& geometry) const;
  WindowRect ReadChangesDialogGeometry(const WindowRect& designed) const;
  Status WriteChangesDialogGeometry(const WindowRect& rect) const;
  // The main window reads its keys only when the settings file existed at start-up: the rect
  // (`designed` for missing keys) and lastbackuptime (default: now). None on a first start.
  [[nodiscard]] std::optional<MainWindowGeometry> ReadMainWindowGeometry(
      const WindowRect& designed) const;
  // `rect` is left out when the window is maximized. Pass the lastbackuptime read at
  // start-up, or LastBackupTimeToWrite() for it.
  Status WriteMainWindowGeometry(const std::optional<WindowRect>& rect,
                                 DayNumber lastBackupTime) const;
  // What exit writes as lastbackuptime: the value read at start-up, or day 0 on a first start.
  DayNumber LastBackupTimeToWrite(DayNumber readAtStartup) const {
    return firstStart_ ? 0.0 : readAtStartup;
  }

 private:
  Error WriteError() const;
  Status Save(IniFile& ini) const;  // success or WriteError()

  std::string dataFolder_;
  std::string settingsFile_;
  bool firstStart_ = false;
  std::function<void()> backupTimesSaved_;
  mutable Status lastLoad_;  // a cache of the last load's outcome, set by the const load
};

// Applies the settings' text fields as the program reads them.
std::int64_t SpaceLimitMegabytes(const Settings& settings);  // 0 when not a whole number
std::int64_t LogFileSizeLimitKb(const Settings& settings);   // 0 when not a whole number

}  // namespace vw
