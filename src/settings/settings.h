#pragma once
// The live settings: every option of the settings file under its key name, the backup list,
// the mask list and the excluded folders. Loaded once at start-up and read by every part of
// the program at the moment it needs a value.

#include <string>
#include <vector>

#include "settings/backup_item.h"
#include "settings/whole_number_setting.h"

namespace vw {

// What a settings file without the key gives: a home folder's caches and trash.
inline std::vector<std::string> DefaultExcludedFolders() {
  return {".cache", ".local/share/Trash"};
}

// The most days versions are kept (the settings window's limit), and what a value of
// `keepversionsdays` that is no whole number from 0 to that limit reads as.
inline constexpr int kKeepVersionsMaxDays = 36500;
inline constexpr int kKeepVersionsUnreadable = -1;

struct Settings {
  bool promptBefore = false;
  bool promptSpace = false;
  WholeNumberSetting spaceLimit{"0"};  // megabytes
  bool synchronize = true;
  bool showActions = false;
  bool saveLog = false;
  bool limitLogFileSize = true;
  WholeNumberSetting logFileSizeLimitKb{"1024"};  // kilobytes
  bool ignoreCloseBackup = true;
  bool dontCreateDir = false;
  bool skipExceptions = true;
  bool showChanged = false;
  bool disableUpdateCheck = false;
  bool priorityDrop = true;
  std::string autoArchiveFolder;
  bool addDateTimeToArchive = true;
  bool dateFormatting = true;
  bool autoArchive = false;
  bool addTimestamp = false;
  bool removeOld = false;
  WholeNumberSetting removeOlderThan{"30"};  // days
  // Files a run deletes or replaces are kept this many days; 0: not kept;
  // kKeepVersionsUnreadable: the file's value did not read as days, so everything is kept and
  // nothing kept is removed until a number is set.
  int keepVersionsDays = 0;
  bool ignoreHourShift = false;  // times exactly an hour apart count as the same (FAT)

  std::vector<BackupItem> backupList;  // in the order they run
  std::vector<std::string> maskList;
  // Folders not backed up: masks of a folder's name or its path below the source ("/").
  std::vector<std::string> excludedFolders = DefaultExcludedFolders();
  bool startWithSystem = false;  // the autostart entry, not stored in the file

  bool operator==(const Settings&) const = default;
};

}  // namespace vw
