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
  bool promptbefore = false;
  bool promptspace = false;
  WholeNumberSetting spacelimit{"0"};  // megabytes
  bool synchronize = true;
  bool showactions = false;
  bool savelog = false;
  bool logfile_size_limit = true;
  WholeNumberSetting logfile_size_limkb{"1024"};  // kilobytes
  bool ignoreclosebackup = true;
  bool dontcreatedir = false;
  bool skipexceptions = true;
  bool showchanged = false;
  bool disableupdatecheck = false;
  bool prioritydrop = true;
  std::string autoarchivefolder;
  bool adddtmtoarchive = true;
  bool dateformatting = true;
  bool autoarchive = false;
  bool addtimestamp = false;
  bool removeold = false;
  WholeNumberSetting remove_older_than{"30"};  // days
  // Files a run deletes or replaces are kept this many days; 0: not kept;
  // kKeepVersionsUnreadable: the file's value did not read as days, so everything is kept and
  // nothing kept is removed until a number is set.
  int keepversionsdays = 0;
  bool ignorehourshift = false;  // times exactly an hour apart count as the same (FAT)

  std::vector<BackupItem> backupList;  // in the order they run
  std::vector<std::string> maskList;
  // Folders not backed up: masks of a folder's name or its path below the source ("/").
  std::vector<std::string> excludedFolders = DefaultExcludedFolders();
  bool startWithSystem = false;  // the autostart entry, not stored in the file

  bool operator==(const Settings&) const = default;
};

}  // namespace vw
