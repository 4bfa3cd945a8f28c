#include "settings/settings_store.h"

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>
#include <variant>

#include "settings/ini_file.h"
#include "settings/setting_keys.h"
#include "settings/storable_values.h"
#include "util/paths.h"

namespace vw {
namespace {

#ifdef _WIN32
constexpr const char* kProgramName = "Vaultwick";
#else
constexpr const char* kProgramName = "vaultwick";
#endif
constexpr const char* kExcludedFolderCountKey = "excludefolder_count";
constexpr const char* kExcludedFolderKey = "excludefolder";  // + N

// mkdir -p; the folders it creates are private to the user. Its failures are not looked at:
// most are folders that exist already, and one that cannot be made shows at the first write
// of the settings file ("Unable to write to ...").
void MakeFolders(const std::string& folder) {
#ifdef _WIN32
  // Below the user's profile a new folder inherits the profile's access list, private to the
  // user.
  (void)ForceDirectoriesLong(folder);
#else
  for (std::size_t pos = 1; pos <= folder.size(); ++pos) {
    if (pos == folder.size() || folder[pos] == '/') {
      std::string part = folder.substr(0, pos);
      if (!part.empty() && part != ".") ::mkdir(part.c_str(), 0700);
    }
  }
#endif
}

std::string ListKey(const char* prefix, std::size_t n) {
  return prefix + std::to_string(n);
}

// The values the file holds below a count (up to the cap): a damaged count invents no empty
// rows, which every later write would store for good. `Whole` values are read as they stand.
enum class Values { Cut, Whole };
std::vector<std::string> ReadList(const IniFile& ini, const char* countKey, const char* prefix,
                                  Values values) {
  std::vector<std::string> list;
  int count = ini.ReadInteger(kSettingsSection, countKey, 0);
  if (count > kMaxListRows) count = kMaxListRows;
  for (int n = 0; n < count; ++n) {
    const std::string key = ListKey(prefix, n);
    if (!ini.HasKey(kSettingsSection, key)) continue;
    list.push_back(values == Values::Whole ? ini.ReadWholeString(kSettingsSection, key, "")
                                           : ini.ReadString(kSettingsSection, key, ""));
  }
  return list;
}

// Rows are read whole: a backup item longer than a value may be (written by hand or by an
// older program) is kept as it stands, so a later write cannot shorten it.
std::vector<BackupItem> ReadBackupList(const IniFile& ini) {
  std::vector<BackupItem> items;
  for (std::string& row : ReadList(ini, "source_count", "source", Values::Whole))
    items.push_back(ParseBackupRow(std::move(row)));
  return items;
}

void WriteList(IniFile& ini, const char* countKey, const char* prefix,
               const std::vector<std::string>& list) {
  ini.WriteInteger(kSettingsSection, countKey, static_cast<int>(list.size()));
  for (std::size_t n = 0; n < list.size(); ++n)
    ini.WriteString(kSettingsSection, ListKey(prefix, n), list[n]);
}

void WriteBackupList(IniFile& ini, const std::vector<BackupItem>& items) {
  ini.WriteInteger(kSettingsSection, "source_count", static_cast<int>(items.size()));
  for (std::size_t n = 0; n < items.size(); ++n)
    ini.WriteString(kSettingsSection, ListKey("source", n), FormatBackupRow(items[n]));
}

template <class... Kinds>
struct Overloaded : Kinds... {
  using Kinds::operator()...;
};
template <class... Kinds>
Overloaded(Kinds...) -> Overloaded<Kinds...>;

// A value that is no whole number in range is not taken as 0, which would switch keeping
// off and so lose what later runs replace.
int ReadCount(const std::string& text, const CountStoredAsInteger& stored) {
  const std::optional<int> value = ParseIniInteger(text);
  if (value && *value >= 0 && *value <= stored.max) return *value;
  return stored.unreadable;
}

void LoadSetting(const IniFile& ini, const SettingKey& entry, Settings& s) {
  const char* key = entry.key;
  std::visit(
      Overloaded{
          [&](bool Settings::*m) {
            const bool fallback = entry.missing == MissingKey::GivesOff ? false : s.*m;
            s.*m = ini.ReadBool(kSettingsSection, key, fallback);
          },
          [&](std::string Settings::*m) { s.*m = ini.ReadString(kSettingsSection, key, s.*m); },
          [&](WholeNumberSetting Settings::*m) {
            s.*m = WholeNumberSetting(ini.ReadString(kSettingsSection, key, (s.*m).Text()));
          },
          [&](StoredAsInteger stored) {
            // The field's value if it holds a number, else the designed one (else 0).
            const int fallback =
                ParseIniInteger((s.*stored.member).Text())
                    .value_or(ParseIniInteger((Settings{}.*stored.member).Text()).value_or(0));
            s.*stored.member = WholeNumberSetting(
                std::to_string(ini.ReadInteger(kSettingsSection, key, fallback)));
          },
          [&](CountStoredAsInteger stored) {
            if (ini.HasKey(kSettingsSection, key))
              s.*stored.member = ReadCount(ini.ReadString(kSettingsSection, key, ""), stored);
          },
      },
      entry.member);
}

void SaveSetting(IniFile& ini, const SettingKey& entry, const Settings& s) {
  const char* key = entry.key;
  std::visit(Overloaded{
                 [&](bool Settings::*m) { ini.WriteBool(kSettingsSection, key, s.*m); },
                 [&](std::string Settings::*m) { ini.WriteString(kSettingsSection, key, s.*m); },
                 [&](WholeNumberSetting Settings::*m) {
                   ini.WriteString(kSettingsSection, key, (s.*m).Text());
                 },
                 [&](StoredAsInteger stored) {
                   // The field's 64-bit value (0 when not a number), stored as its low 32 bits.
                   const std::int64_t value = (s.*stored.member).NumberOr(0);
                   ini.WriteInteger(kSettingsSection, key,
                                    static_cast<std::int32_t>(static_cast<std::uint32_t>(
                                        static_cast<std::uint64_t>(value))));
                 },
                 [&](CountStoredAsInteger stored) {
                   ini.WriteInteger(kSettingsSection, key, s.*stored.member);
                 },
             },
             entry.member);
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
    std::string folder = AddBackslash(overrideFolder);
    MakeFolders(folder);
    return folder;
  }
  if (!programFile.empty()) {
    std::string programFolder = ExtractFilePath(programFile);
    if (programFolder.empty()) programFolder = std::string(".") + kPathDelim;
    if (FileExists(programFolder + kSettingsFileName)) return programFolder;
  }

  // With no per-user folder at all the program name alone remains, relative to the
  // working folder.
  const std::string base = DataHomeFolder(true);
  std::string folder =
      AddBackslash(base.empty() ? std::string(kProgramName) : AddBackslash(base) + kProgramName);
  MakeFolders(folder);
  return folder;
}

SettingsStore::SettingsStore(const std::string& dataFolder)
    : dataFolder_(AddBackslash(dataFolder)),
      settingsFile_(dataFolder_ + kSettingsFileName),
      firstStart_(!FileExists(settingsFile_)) {}

Error SettingsStore::WriteError() const {
  return Error("Unable to write to " + settingsFile_);
}

// A file that cannot be read (now, or when the settings were loaded), or holds text but none
// of our sections, is not ours to replace: every write is refused while it is so. The box
// names the file, not the file system's reason.
Status SettingsStore::Save(IniFile& ini) const {
  if (!lastLoad_.ok() || !CheckUsable(ini).ok() || !ini.Save().ok()) return WriteError();
  return {};
}

Status CheckUsable(const IniFile& ini) {
  if (ini.ReadFailed()) return Error(ini.ReadError());
  if (!ini.Blank() && !ini.FileHadSection(kSettingsSection) && !ini.FileHadSection(kChangesSection))
    return Error("no [settings] section");
  return {};
}

void SettingsStore::LoadSettings(Settings& s) const {
  const IniFile ini(settingsFile_);
  lastLoad_ = ini.ReadFailed() ? Status(Error(ini.ReadError())) : Status();
  for (const SettingKey& entry : SettingKeys()) LoadSetting(ini, entry, s);
  s.backupList = ReadBackupList(ini);
  s.maskList = ReadList(ini, "mask_count", "mask", Values::Cut);
  if (s.maskList.empty()) s.maskList = {"*.bak", "*.~*", "*.tmp"};
  // Unlike the masks, a list emptied on purpose stays empty.
  s.excludedFolders = ini.HasKey(kSettingsSection, kExcludedFolderCountKey)
                          ? ReadList(ini, kExcludedFolderCountKey, kExcludedFolderKey, Values::Cut)
                          : DefaultExcludedFolders();
}

Status SettingsStore::SaveSettings(const Settings& s) const {
  if (Status storable = CheckSettingsStorable(s); !storable.ok()) return storable;
  IniFile ini(settingsFile_);
  for (const SettingKey& entry : SettingKeys()) SaveSetting(ini, entry, s);
  // Keys beyond the new counts stay in the file; the next load ignores them.
  WriteBackupList(ini, s.backupList);
  WriteList(ini, "mask_count", "mask", s.maskList);
  WriteList(ini, kExcludedFolderCountKey, kExcludedFolderKey, s.excludedFolders);
  return Save(ini);
}

Status SettingsStore::SaveExcludedFolders(const Settings& s) const {
  if (Status storable = CheckSettingsStorable(s); !storable.ok()) return storable;
  IniFile ini(settingsFile_);
  WriteList(ini, kExcludedFolderCountKey, kExcludedFolderKey, s.excludedFolders);
  return Save(ini);
}

Status SettingsStore::SaveBackupTimes(const Settings& s) const {
  if (Status storable = CheckBackupListStorable(s); !storable.ok()) return storable;
  IniFile ini(settingsFile_);
  WriteBackupList(ini, s.backupList);
  if (Status saved = Save(ini); !saved.ok()) return saved;
  if (backupTimesSaved_) backupTimesSaved_();
  return {};
}

Result<std::vector<std::string>> SettingsStore::CheckSettingsFile() const {
  const IniFile ini(settingsFile_);
  if (Status usable = CheckUsable(ini); !usable.ok())
    return Error("Cannot use the settings file " + settingsFile_ + ": " + usable.error());
  std::vector<std::string> notes;
  for (const SettingKey& entry : SettingKeys()) {
    const auto* count = std::get_if<CountStoredAsInteger>(&entry.member);
    if (!count || !ini.HasKey(kSettingsSection, entry.key)) continue;
    const std::string text = ini.ReadString(kSettingsSection, entry.key, "");
    if (ReadCount(text, *count) == count->unreadable)
      notes.push_back("The value " + std::string(entry.key) + "=" + text + " in " + settingsFile_ +
                      " is not a whole number from 0 to " + std::to_string(count->max) + "; " +
                      count->unreadableMeans);
  }
  const int count = std::min(ini.ReadInteger(kSettingsSection, "source_count", 0), kMaxListRows);
  for (int n = 0; n < count; ++n) {
    const std::string key = ListKey("source", n);
    if (!ReadsBackWhole(ini.ReadWholeString(kSettingsSection, key, "")))
      notes.push_back("The backup item " + key + " in " + settingsFile_ + " is longer than " +
                      std::to_string(kIniValueMaxChars) +
                      " characters; it is kept as it stands and not run.");
  }
  return notes;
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

Status SettingsStore::WriteSettingsWindowGeometry(const SettingsWindowGeometry& g) const {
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

Status SettingsStore::WriteChangesDialogGeometry(const WindowRect& rect) const {
  IniFile ini(settingsFile_);
  ini.WriteInteger(kChangesSection, "top", rect.top);
  ini.WriteInteger(kChangesSection, "left", rect.left);
  ini.WriteInteger(kChangesSection, "height", rect.height);
  ini.WriteInteger(kChangesSection, "width", rect.width);
  return Save(ini);
}

std::optional<MainWindowGeometry> SettingsStore::ReadMainWindowGeometry(
    const WindowRect& designed) const {
  if (firstStart_) return std::nullopt;
  const IniFile ini(settingsFile_);
  MainWindowGeometry geometry;
  geometry.rect = ReadRect(ini, kSettingsSection, "left", "top", "width", "height", designed);
  const std::string text = ini.ReadString(kSettingsSection, "lastbackuptime", "");
  const std::optional<DayNumber> value = text.empty() ? std::nullopt : TextToDateTime(text);
  geometry.lastBackupTime = value ? *value : Now();
  return geometry;
}

Status SettingsStore::WriteMainWindowGeometry(const std::optional<WindowRect>& rect,
                                              DayNumber lastBackupTime) const {
  IniFile ini(settingsFile_);
  if (rect) WriteRect(ini, kSettingsSection, "left", "top", "width", "height", *rect);
  ini.WriteString(kSettingsSection, "lastbackuptime", DateTimeToText(lastBackupTime));
  return Save(ini);
}

std::int64_t SpaceLimitMegabytes(const Settings& settings) {
  return settings.spaceLimit.NumberOr(0);
}

std::int64_t LogFileSizeLimitKb(const Settings& settings) {
  return settings.logFileSizeLimitKb.NumberOr(0);
}

}  // namespace vw
