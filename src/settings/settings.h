#pragma once
// The live settings: every option of the settings file under its key name, the backup list
// and the mask list. Loaded once at start-up and read by every part of the program at the
// moment it needs a value.

#include <string>
#include <vector>

#include "settings/backup_item.h"

namespace vw {

struct Settings {
  bool promptbefore = false;
  bool promptspace = false;
  std::string spacelimit = "0";
  bool synchronize = true;
  bool showactions = false;
  bool savelog = false;
  bool logfile_size_limit = true;
  std::string logfile_size_limkb = "1024";  // the number field's text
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
  std::string remove_older_than = "30";

  std::vector<BackupItem> backupList;  // in the order they run
  std::vector<std::string> maskList;
  bool startWithSystem = false;  // the autostart entry, not stored in the file

  bool operator==(const Settings&) const = default;
};

}  // namespace vw
