#pragma once
// The live settings: every option of the settings file under its key name, the backup list
// (rows of "||"-separated columns) and the mask list. Loaded once at start-up and read by
// every part of the program at the moment it needs a value.

#include <string>
#include <vector>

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
  int keepversionsdays = 0;      // files a run deletes or replaces are kept this long; 0: not
  bool ignorehourshift = false;  // times exactly an hour apart count as the same (FAT)

  std::vector<std::string> backupList;  // one row per backup item
  std::vector<std::string> maskList;
  bool startWithSystem = false;  // the autostart entry, not stored in the file
};

}  // namespace vw
