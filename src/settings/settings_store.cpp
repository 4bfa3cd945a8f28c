#include "settings/settings_store.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "settings/ini_file.h"
#include "settings/storable_values.h"
#include "util/text.h"

namespace vw {
namespace {

constexpr const char* kProgramName = "vaultwick";

std::string WithSlash(const std::string& folder) {
  if (folder.empty() || folder.back() == '/') return folder;
  return folder + "/";
}

bool FileIsThere(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// mkdir -p; the folders it creates are private to the user.
void MakeFolders(const std::string& folder) {
  for (std::size_t pos = 1; pos <= folder.size(); ++pos) {
    if (pos == folder.size() || folder[pos] == '/') {
      std::string part = folder.substr(0, pos);
      if (!part.empty() && part != ".") ::mkdir(part.c_str(), 0700);
    }
  }
}

std::string HomeFolder() {
  const char* home = std::getenv("HOME");
  if (home && *home) return home;
  if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
  return "";
}

std::string ListKey(const char* prefix, std::size_t n) {
  return prefix + std::to_string(n);
}

// Rows are read whole: a backup item longer than a value may be (written by hand or by an
// older program) is kept as it stands, so a later write cannot shorten it.
enum class Values { Cut, Whole };

// The list is the rows the file holds below its count (up to the cap): a damaged count
// invents no empty rows, which every later write would store for good.
void ReadList(const IniFile& ini, const char* countKey, const char* prefix, Values values,
              std::vector<std::string>& list) {
  list.clear();
  int count = ini.ReadInteger(kSettingsSection, countKey, 0);
  if (count > kMaxListRows) count = kMaxListRows;
  for (int n = 0; n < count; ++n) {
    const std::string key = ListKey(prefix, n);
    if (!ini.HasKey(kSettingsSection, key)) continue;
    list.push_back(values == Values::Whole ? ini.ReadWholeString(kSettingsSection, key, "")
                                           : ini.ReadString(kSettingsSection, key, ""));
  }
}

void WriteList(IniFile& ini, const char* countKey, const char* prefix,
               const std::vector<std::string>& list) {
  ini.WriteInteger(kSettingsSection, countKey, static_cast<int>(list.size()));
  for (std::size_t n = 0; n < list.size(); ++n)
    ini.WriteString(kSettingsSection, ListKey(prefix, n), list[n]);
}

void WriteRect(IniFile& ini, const char* section, const char* left, const char* top,
               const char* width, const char* height, const WindowRect& rect) {
  ini.WriteInteger(section, left, rect.left);
  ini.WriteInteger(section, top, rect.top);
  ini.WriteInteger(section, width, rect.width);
  ini.WriteInteger(section, height, rect.height);
}

WindowRect ReadRect(const IniFile& ini, const char* section, const char* left, const char* top,
                    const char* width, const char* height, const WindowRect& fallback) {
  return WindowRect{ini.ReadInteger(section, left, fallback.left),
                    ini.ReadInteger(section, top, fallback.top),
                    ini.ReadInteger(section, width, fallback.width),
                    ini.ReadInteger(section, height, fallback.height)};
}

}  // namespace

std::string ChooseDataFolder(const std::string& programFile, const std::string& overrideFolder) {
  if (!overrideFolder.empty()) {
    std::string folder = WithSlash(overrideFolder);
    MakeFolders(folder);
    return folder;
  }
  if (!programFile.empty()) {
    auto slash = programFile.rfind('/');
    std::string programFolder =
        slash == std::string::npos ? "./" : programFile.substr(0, slash + 1);
    if (FileIsThere(programFolder + kSettingsFileName)) return programFolder;
  }

  std::string base;
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && xdg[0] == '/') {
    base = xdg;
  } else if (std::string home = HomeFolder(); !home.empty()) {
    base = home + "/.local/share";
  }
  // With no per-user folder at all the program name alone remains, relative to the
  // working folder.
  std::string folder =
      base.empty() ? std::string(kProgramName) + "/" : WithSlash(base) + kProgramName + "/";
  MakeFolders(folder);
  return folder;
}

SettingsStore::SettingsStore(std::string dataFolder)
    : dataFolder_(WithSlash(dataFolder)),
      settingsFile_(dataFolder_ + kSettingsFileName),
      firstStart_(!FileIsThere(settingsFile_)) {}

std::string SettingsStore::WriteError() const {
  return "Unable to write to " + settingsFile_;
}

// A file that cannot be read, or holds text but none of our sections, is not ours to replace:
// every write is refused while it is so.
std::string SettingsStore::Save(IniFile& ini) const {
  return UnusableBecause(ini).empty() && ini.Save() ? "" : WriteError();
}

std::string UnusableBecause(const IniFile& ini) {
  if (ini.ReadFailed()) return ini.ReadError();
  if (!ini.Blank() && !ini.FileHadSection(kSettingsSection) && !ini.FileHadSection(kChangesSection))
    return "no [settings] section";
  return "";
}

void SettingsStore::LoadSettings(Settings& s) const {
  const IniFile ini(settingsFile_);
  s.promptbefore = ini.ReadBool(kSettingsSection, "promptbefore", false);
  s.promptspace = ini.ReadBool(kSettingsSection, "promptspace", false);
  s.spacelimit = ini.ReadString(kSettingsSection, "spacelimit", s.spacelimit);
  s.synchronize = ini.ReadBool(kSettingsSection, "synchronize", s.synchronize);
  s.showactions = ini.ReadBool(kSettingsSection, "showactions", s.showactions);
  s.savelog = ini.ReadBool(kSettingsSection, "savelog", s.savelog);
  s.logfile_size_limit = ini.ReadBool(kSettingsSection, "logfile_size_limit", s.logfile_size_limit);
  int limitKb = 1024;
  ParseIniInteger(s.logfile_size_limkb, limitKb);  // the field's current value, if a number
  s.logfile_size_limkb =
      std::to_string(ini.ReadInteger(kSettingsSection, "logfile_size_limkb", limitKb));
  s.ignoreclosebackup = ini.ReadBool(kSettingsSection, "ignoreclosebackup", s.ignoreclosebackup);
  s.dontcreatedir = ini.ReadBool(kSettingsSection, "dontcreatedir", s.dontcreatedir);
  s.skipexceptions = ini.ReadBool(kSettingsSection, "skipexceptions", s.skipexceptions);
  s.showchanged = ini.ReadBool(kSettingsSection, "showchanged", s.showchanged);
  s.disableupdatecheck = ini.ReadBool(kSettingsSection, "disableupdatecheck", s.disableupdatecheck);
  s.prioritydrop = ini.ReadBool(kSettingsSection, "prioritydrop", s.prioritydrop);
  s.autoarchivefolder = ini.ReadString(kSettingsSection, "autoarchivefolder", s.autoarchivefolder);
  s.adddtmtoarchive = ini.ReadBool(kSettingsSection, "adddtmtoarchive", s.adddtmtoarchive);
  s.dateformatting = ini.ReadBool(kSettingsSection, "dateformatting", s.dateformatting);
  s.autoarchive = ini.ReadBool(kSettingsSection, "autoarchive", s.autoarchive);
  s.addtimestamp = ini.ReadBool(kSettingsSection, "addtimestamp", s.addtimestamp);
  s.removeold = ini.ReadBool(kSettingsSection, "removeold", s.removeold);
  s.remove_older_than = ini.ReadString(kSettingsSection, "remove_older_than", s.remove_older_than);
  // Files from before these keys read as off.
  s.keepversionsdays =
      std::max(0, ini.ReadInteger(kSettingsSection, "keepversionsdays", s.keepversionsdays));
  s.ignorehourshift = ini.ReadBool(kSettingsSection, "ignorehourshift", s.ignorehourshift);

  ReadList(ini, "source_count", "source", Values::Whole, s.backupList);
  ReadList(ini, "mask_count", "mask", Values::Cut, s.maskList);
  if (s.maskList.empty()) s.maskList = {"*.bak", "*.~*", "*.tmp"};
}

std::string SettingsStore::SaveSettings(const Settings& s) const {
  if (std::string refused = UnstorableSetting(s); !refused.empty()) return refused;
  IniFile ini(settingsFile_);
  ini.WriteBool(kSettingsSection, "promptbefore", s.promptbefore);
  ini.WriteBool(kSettingsSection, "promptspace", s.promptspace);
  ini.WriteString(kSettingsSection, "spacelimit", s.spacelimit);
  ini.WriteBool(kSettingsSection, "synchronize", s.synchronize);
  ini.WriteBool(kSettingsSection, "showactions", s.showactions);
  ini.WriteBool(kSettingsSection, "savelog", s.savelog);
  ini.WriteBool(kSettingsSection, "logfile_size_limit", s.logfile_size_limit);
  // Stored as a 32-bit integer: the low 32 bits of the field's 64-bit value.
  ini.WriteInteger(kSettingsSection, "logfile_size_limkb",
                   static_cast<std::int32_t>(static_cast<std::uint32_t>(
                       static_cast<std::uint64_t>(LogFileSizeLimitKb(s)))));
  ini.WriteBool(kSettingsSection, "ignoreclosebackup", s.ignoreclosebackup);
  ini.WriteBool(kSettingsSection, "dontcreatedir", s.dontcreatedir);
  ini.WriteBool(kSettingsSection, "skipexceptions", s.skipexceptions);
  ini.WriteBool(kSettingsSection, "showchanged", s.showchanged);
  ini.WriteBool(kSettingsSection, "disableupdatecheck", s.disableupdatecheck);
  ini.WriteBool(kSettingsSection, "prioritydrop", s.prioritydrop);
  ini.WriteString(kSettingsSection, "autoarchivefolder", s.autoarchivefolder);
  ini.WriteBool(kSettingsSection, "adddtmtoarchive", s.adddtmtoarchive);
  ini.WriteBool(kSettingsSection, "dateformatting", s.dateformatting);
  ini.WriteBool(kSettingsSection, "autoarchive", s.autoarchive);
  ini.WriteBool(kSettingsSection, "addtimestamp", s.addtimestamp);
  ini.WriteBool(kSettingsSection, "removeold", s.removeold);
  ini.WriteString(kSettingsSection, "remove_older_than", s.remove_older_than);
  ini.WriteInteger(kSettingsSection, "keepversionsdays", s.keepversionsdays);
  ini.WriteBool(kSettingsSection, "ignorehourshift", s.ignorehourshift);
  // Keys beyond the new counts stay in the file; the next load ignores them.
  WriteList(ini, "source_count", "source", s.backupList);
  WriteList(ini, "mask_count", "mask", s.maskList);
  return Save(ini);
}

std::string SettingsStore::SaveBackupTimes(const Settings& s) const {
  if (std::string refused = UnstorableBackupList(s); !refused.empty()) return refused;
  IniFile ini(settingsFile_);
  WriteList(ini, "source_count", "source", s.backupList);
  if (std::string error = Save(ini); !error.empty()) return error;
  if (backupTimesSaved_) backupTimesSaved_();
  return "";
}

SettingsFileReport SettingsStore::CheckSettingsFile() const {
  const IniFile ini(settingsFile_);
  SettingsFileReport report;
  if (std::string reason = UnusableBecause(ini); !reason.empty()) {
    report.unusable = "Cannot use the settings file " + settingsFile_ + ": " + reason;
    return report;
  }
  const int count = std::min(ini.ReadInteger(kSettingsSection, "source_count", 0), kMaxListRows);
  for (int n = 0; n < count; ++n) {
    const std::string key = ListKey("source", n);
    if (!ReadsBackWhole(ini.ReadWholeString(kSettingsSection, key, "")))
      report.notes.push_back("The backup item " + key + " in " + settingsFile_ +
                             " is longer than " + std::to_string(kIniValueMaxChars) +
                             " characters; it is kept as it stands and not run.");
  }
  return report;
}

SettingsWindowGeometry SettingsStore::ReadSettingsWindowGeometry(
    const SettingsWindowGeometry& designed) const {
  const IniFile ini(settingsFile_);
  SettingsWindowGeometry g;
  g.rect = ReadRect(ini, kSettingsSection, "sleft", "stop", "swidth", "sheight", designed.rect);
  for (std::size_t n = 0; n < g.headerWidths.size(); ++n)
    g.headerWidths[n] =
        ini.ReadInteger(kSettingsSection, ListKey("hc1s", n), designed.headerWidths[n]);
  return g;
}

std::string SettingsStore::WriteSettingsWindowGeometry(const SettingsWindowGeometry& g) const {
  IniFile ini(settingsFile_);
  WriteRect(ini, kSettingsSection, "sleft", "stop", "swidth", "sheight", g.rect);
  for (std::size_t n = 0; n < g.headerWidths.size(); ++n)
    ini.WriteInteger(kSettingsSection, ListKey("hc1s", n), g.headerWidths[n]);
  return Save(ini);
}

WindowRect SettingsStore::ReadChangesDialogGeometry(const WindowRect& designed) const {
  const IniFile ini(settingsFile_);
  return ReadRect(ini, kChangesSection, "left", "top", "width", "height", designed);
}

std::string SettingsStore::WriteChangesDialogGeometry(const WindowRect& rect) const {
  IniFile ini(settingsFile_);
  ini.WriteInteger(kChangesSection, "top", rect.top);
  ini.WriteInteger(kChangesSection, "left", rect.left);
  ini.WriteInteger(kChangesSection, "height", rect.height);
  ini.WriteInteger(kChangesSection, "width", rect.width);
  return Save(ini);
}

bool SettingsStore::ReadMainWindowGeometry(WindowRect& rect, DayNumber& lastBackupTime) const {
  if (firstStart_) return false;
  const IniFile ini(settingsFile_);
  rect = ReadRect(ini, kSettingsSection, "left", "top", "width", "height", rect);
  DayNumber value = 0;
  std::string text = ini.ReadString(kSettingsSection, "lastbackuptime", "");
  lastBackupTime = !text.empty() && TextToDateTime(text, value) ? value : Now();
  return true;
}

std::string SettingsStore::WriteMainWindowGeometry(const std::optional<WindowRect>& rect,
                                                   DayNumber lastBackupTime) const {
  IniFile ini(settingsFile_);
  if (rect) WriteRect(ini, kSettingsSection, "left", "top", "width", "height", *rect);
  ini.WriteString(kSettingsSection, "lastbackuptime", DateTimeToText(lastBackupTime));
  return Save(ini);
}

std::int64_t SpaceLimitMegabytes(const Settings& settings) {
  return StrToInt64Def(settings.spacelimit, 0);
}

std::int64_t LogFileSizeLimitKb(const Settings& settings) {
  return StrToInt64Def(settings.logfile_size_limkb, 0);
}

}  // namespace vw
