/*
 * Exercises SettingsStore, which maps a Settings value to the [settings] section of a settings
 * file inside a data folder and back, along with its window-geometry keys, the file check,
 * ChooseDataFolder and the per-key table SettingKeys. Most tests seed the file with WriteIni and
 * read it back through Loaded, which builds a new store so the fixture's store carries nothing
 * over. Saves go through SaveSettings, SaveBackupTimes and the geometry writers, and the tests
 * check both loaded values and the exact file text. Writes are refused while the file is unusable,
 * and after a failed load, so defaults never replace a file that could not be read.
 */
#include "settings/settings_store.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "common/backup_rows.h"
#include "common/failure_text.h"
#include "common/file_tools.h"
#include "common/scoped_env.h"
#include "common/temp_dir.h"
#include "settings/ini_file.h"
#include "settings/setting_keys.h"
#include "util/unique_fd.h"

namespace vw {
namespace {

using testing::FailureText;
using testing::ItemsOfRows;
using testing::Native;
using testing::ReadFile;
using testing::RowsOf;
using testing::ScopedEnv;
using testing::TempDir;

class SettingsStoreTest : public ::testing::Test {
 protected:
  // store is built from tmp.path() in the initialiser list, which relies on tmp being declared
  // before store, since members initialise in declaration order.
  SettingsStoreTest() : store(tmp.path()) {}

  // Reads the path the store itself reports, so tests compare exactly what the store wrote.
  std::string Ini() const { return ReadFile(store.SettingsFilePath()); }
  void WriteIni(const std::string& text) { tmp.WriteFile("Vaultwick.ini", text); }
  // A separate store loads into a default-built Settings, so nothing from the fixture's store,
  // such as a remembered failed load, affects the result. The load's own status is not checked
  // here.
  Settings Loaded() {
    SettingsStore fresh(tmp.path());
    Settings s;
    fresh.LoadSettings(s);
    return s;
  }

  TempDir tmp;
  SettingsStore store;
};

// DataFolder ends with a separator and the file name is joined onto it. FirstStart is true while
// no settings file exists and false once one does, with or without a trailing slash in the folder
// given.
TEST_F(SettingsStoreTest, PathsAndFirstStart) {
  EXPECT_EQ(store.DataFolder(), tmp.path() + Native("/"));
  EXPECT_EQ(store.SettingsFilePath(), tmp.path() + Native("/Vaultwick.ini"));
  EXPECT_TRUE(store.FirstStart());
  WriteIni("[settings]\n");
  EXPECT_FALSE(SettingsStore(tmp.path() + "/").FirstStart());
}

// With no file, every field keeps its Settings default and the mask list gets the three default
// masks. Loading does not create the file.
TEST_F(SettingsStoreTest, MissingFileGivesTheDefaultsAndWritesNothing) {
  Settings s;
  store.LoadSettings(s);
  Settings defaults;
  defaults.maskList = {"*.bak", "*.~*", "*.tmp"};
  EXPECT_EQ(s.synchronize, defaults.synchronize);
  EXPECT_EQ(s.logFileSizeLimitKb.Text(), "1024");
  EXPECT_EQ(s.removeOlderThan.Text(), "30");
  EXPECT_TRUE(s.backupList.empty());
  EXPECT_EQ(s.maskList, defaults.maskList);
  EXPECT_FALSE(std::filesystem::exists(store.SettingsFilePath()));
}

TEST_F(SettingsStoreTest, SavesEveryKeyInOrderWithItsEncoding) {
  Settings s;
  s.logFileSizeLimitKb = WholeNumberSetting("4294968320");  // 2^32 + 1024: its low 32 bits
  // A single row in the stored text form, written back under source0 exactly as given.
  s.backupList = ItemsOfRows({"/src||/dst||Manual||0:0:0||||"});
  s.maskList = {"*.bak"};
  ASSERT_EQ(FailureText(store.SaveSettings(s)), "");
  // The limit is written as 4294968320 - 4294967296 = 1024. Excluded folders, which this test does
  // not set, are written from their two defaults.
  EXPECT_EQ(Ini(),
            "[settings]\n"
            "promptbefore=0\npromptspace=0\nspacelimit=0\nsynchronize=1\nshowactions=0\n"
            "savelog=0\nlogfile_size_limit=1\nlogfile_size_limkb=1024\nignoreclosebackup=1\n"
            "dontcreatedir=0\nskipexceptions=1\nshowchanged=0\ndisableupdatecheck=0\n"
            "prioritydrop=1\nautoarchivefolder=\nadddtmtoarchive=1\ndateformatting=1\n"
            "autoarchive=0\naddtimestamp=0\nremoveold=0\nremove_older_than=30\n"
            "keepversionsdays=0\nignorehourshift=0\n"
            "source_count=1\nsource0=/src||/dst||Manual||0:0:0||||\n"
            "mask_count=1\nmask0=*.bak\n"
            "excludefolder_count=2\nexcludefolder0=.cache\nexcludefolder1=.local/share/Trash\n");
}

TEST_F(SettingsStoreTest, SaveThenLoadGivesTheSameSettings) {
  Settings s;
  // Each bool is set to the opposite of the value the default file text above shows, so a load
  // that ignored any key would change the result.
  s.promptBefore = s.promptSpace = s.showActions = s.saveLog = s.dontCreateDir = true;
  s.showChanged = s.disableUpdateCheck = s.autoArchive = s.addTimestamp = s.removeOld = true;
  s.synchronize = s.limitLogFileSize = s.ignoreCloseBackup = s.skipExceptions = false;
  s.priorityDrop = s.addDateTimeToArchive = s.dateFormatting = false;
  s.spaceLimit = WholeNumberSetting("250");
  s.logFileSizeLimitKb = WholeNumberSetting("-3");
  s.autoArchiveFolder = " /mnt/My Archive=1;x ";
  s.removeOlderThan = WholeNumberSetting("7");
  s.keepVersionsDays = 30;
  s.ignoreHourShift = true;
  s.backupList =
      ItemsOfRows({"/home/a b/Å||/t||Defined Interval||168:00:00||1.1.2026 10:00:00||", "", "x"});
  s.maskList = {"*.o", "~*"};
  ASSERT_EQ(FailureText(store.SaveSettings(s)), "");

  Settings back = Loaded();
  EXPECT_EQ(back.promptBefore, true);
  EXPECT_EQ(back.synchronize, false);
  EXPECT_EQ(back.priorityDrop, false);
  EXPECT_EQ(back.removeOld, true);
  EXPECT_EQ(back.spaceLimit.Text(), "250");
  EXPECT_EQ(back.logFileSizeLimitKb.Text(), "-3");
  EXPECT_EQ(back.autoArchiveFolder, s.autoArchiveFolder);
  EXPECT_EQ(back.removeOlderThan.Text(), "7");
  EXPECT_EQ(back.keepVersionsDays, 30);
  EXPECT_EQ(back.ignoreHourShift, true);
  EXPECT_EQ(back.backupList, s.backupList);
  EXPECT_EQ(back.maskList, s.maskList);
}

// The masks a load gives for an empty mask list. Settings that are saved hold them, so a loaded
// copy compares equal.
const std::vector<std::string> kDefaultMasks = {"*.bak", "*.~*", "*.tmp"};

// Changes the option `entry` holds away from its designed default; returns the text the
// file then holds for it.
std::string ChangeSetting(const SettingKey& entry, Settings& s) {
  // The branch is chosen by the kind of pointer in entry.member. A bool is flipped, and a string
  // gets blanks, '=' and the key itself so that each key's text is unique. A whole-number text
  // gets text that no number parser would accept, so it must be kept as text. The two wrapper
  // kinds get 42 through their member pointer.
  return std::visit(
      [&](auto member) -> std::string {
        using Member = decltype(member);
        if constexpr (std::is_same_v<Member, bool Settings::*>) {
          s.*member = !(s.*member);
          return s.*member ? "1" : "0";
        } else if constexpr (std::is_same_v<Member, std::string Settings::*>) {
          s.*member = std::string(" /changed=") + entry.key + " ";
          return s.*member;
        } else if constexpr (std::is_same_v<Member, WholeNumberSetting Settings::*>) {
          s.*member = WholeNumberSetting("12 edited by hand");  // kept as it stands
          return (s.*member).Text();
        } else if constexpr (std::is_same_v<Member, StoredAsInteger>) {
          // This parses as s.*(member.member), because '.' binds tighter than '.*'.
          s.*member.member = WholeNumberSetting("42");
          return "42";
        } else {
          s.*member.member = 42;
          return "42";
        }
      },
      entry.member);
}

// Puts the option `entry` holds back to its designed default.
void ResetSetting(const SettingKey& entry, Settings& s) {
  // A newly built Settings holds the designed defaults to copy from.
  const Settings designed;
  std::visit(
      [&](auto member) {
        // The wrapper kinds are structs holding a member pointer, and bare member pointers are not
        // classes.
        if constexpr (std::is_class_v<decltype(member)>) {
          s.*member.member = designed.*member.member;
        } else {
          s.*member = designed.*member;
        }
      },
      entry.member);
}

// For each key, only that option differs from a default Settings. The file must hold its line
// exactly as ChangeSetting predicted, and a load must rebuild a Settings equal to the one saved.
TEST_F(SettingsStoreTest, EveryKeyRoundTrips) {
  for (const SettingKey& entry : SettingKeys()) {
    SCOPED_TRACE(entry.key);
    // Each round starts with no file, so no line from an earlier key's round can match.
    std::filesystem::remove(store.SettingsFilePath());
    Settings changed;
    changed.maskList = kDefaultMasks;
    const std::string text = ChangeSetting(entry, changed);
    ASSERT_EQ(FailureText(store.SaveSettings(changed)), "");
    // The newlines on both sides anchor a whole line, so the key cannot match as the tail of a
    // longer key, nor the text as the start of a longer value.
    EXPECT_NE(Ini().find("\n" + std::string(entry.key) + "=" + text + "\n"), std::string::npos);
    EXPECT_EQ(Loaded(), changed);
  }
}

// A file written before a key existed lacks it: the key reads as its designed default, the
// others as written.
TEST_F(SettingsStoreTest, AFileWithoutAKeyReadsItsDefault) {
  Settings all;
  all.maskList = kDefaultMasks;
  // Every option at once differs from its default, so a missing key is told apart from one that
  // was simply left at its default.
  for (const SettingKey& entry : SettingKeys()) ChangeSetting(entry, all);
  ASSERT_EQ(FailureText(store.SaveSettings(all)), "");
  const std::string full = Ini();
  for (const SettingKey& entry : SettingKeys()) {
    SCOPED_TRACE(entry.key);
    std::string text = full;
    const std::size_t line = text.find("\n" + std::string(entry.key) + "=");
    ASSERT_NE(line, std::string::npos);
    // Erases from just after the newline before the line up to and including the line's own
    // newline, since the count is the line's length plus one.
    text.erase(line + 1, text.find('\n', line + 1) - line);
    WriteIni(text);
    Settings expected = all;
    ResetSetting(entry, expected);
    EXPECT_EQ(Loaded(), expected);
  }
  // With every key missing, the load equals a default Settings with the default masks.
  WriteIni("[settings]\nsource_count=0\n");
  Settings designed;
  designed.maskList = kDefaultMasks;
  EXPECT_EQ(Loaded(), designed);
}

// What a hand-edited value reads as is what the next save writes back.
TEST_F(SettingsStoreTest, HandEditedValuesAreWrittenBackAsTheyRead) {
  const struct Case {
    const char *key, *stored, *written;
  } cases[] = {
      {"spacelimit", "12 MB", "12 MB"},           // a text, read as 0 megabytes
      {"remove_older_than", "thirty", "thirty"},  // a text; removal then fails with its line
      {"logfile_size_limkb", "word", "1024"},     // an integer: unreadable gives the default
      {"logfile_size_limkb", "0x10", "16"},
      {"synchronize", "yes", "1"},
      {"autoarchivefolder", " /a=b ", " /a=b "},
      {"keepversionsdays", "0x10", "16"},
      {"keepversionsdays", "36500", "36500"},
      // No whole number of days in range: kept all (-1) until a number is set, never 0 (off).
      {"keepversionsdays", "-5", "-1"},
      {"keepversionsdays", "word", "-1"},
      {"keepversionsdays", "7x", "-1"},
      {"keepversionsdays", "99999999999", "-1"},
      {"keepversionsdays", "36501", "-1"},
      {"keepversionsdays", "", "-1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + "=" + c.stored);
    WriteIni(std::string("[settings]\n") + c.key + "=" + c.stored + "\n");
    // This is a load followed by an unchanged save, so the written text is whatever the load made
    // of the stored value.
    ASSERT_EQ(FailureText(store.SaveSettings(Loaded())), "");
    EXPECT_NE(Ini().find("\n" + std::string(c.key) + "=" + c.written + "\n"), std::string::npos);
  }
  WriteIni("[settings]\nspacelimit=12 MB\n");
  EXPECT_EQ(SpaceLimitMegabytes(Loaded()), 0);
}

// Missing keys leave the caller's fields as they were, so synchronize stays off and spacelimit
// stays 99. promptbefore and promptspace are cleared here even though they are missing.
TEST_F(SettingsStoreTest, MissingKeysKeepTheCurrentStateExceptThePrompts) {
  WriteIni("[settings]\nshowactions=1\n");
  Settings s;
  s.promptBefore = s.promptSpace = true;
  s.synchronize = false;
  s.spaceLimit = WholeNumberSetting("99");
  store.LoadSettings(s);
  EXPECT_FALSE(s.promptBefore);
  EXPECT_FALSE(s.promptSpace);
  EXPECT_FALSE(s.synchronize);
  EXPECT_EQ(s.spaceLimit.Text(), "99");
  EXPECT_TRUE(s.showActions);

  // The log size field is read as a number: its own when it holds one, else the designed one.
  for (const auto& [field, loaded] : {std::pair{"77", "77"}, std::pair{"word", "1024"}}) {
    s.logFileSizeLimitKb = WholeNumberSetting(field);
    store.LoadSettings(s);
    EXPECT_EQ(s.logFileSizeLimitKb.Text(), loaded) << field;
  }
}

// Bool keys parse as integers, so 2, -1 and 0x10 are true, while "yes" and "true" fall back to the
// default, which is on for each key they are given for. spacelimit keeps its text, but
// logfile_size_limkb is a number and resets to 1024.
TEST_F(SettingsStoreTest, UnreadableValuesTakeTheirDefaults) {
  WriteIni(
      "[settings]\nsynchronize=yes\nshowactions=2\nsavelog=-1\nshowchanged=0x10\n"
      "skipexceptions=true\nlogfile_size_limkb=word\nspacelimit=word\n");
  Settings s = Loaded();
  EXPECT_TRUE(s.synchronize);  // default on
  EXPECT_TRUE(s.showActions);
  EXPECT_TRUE(s.saveLog);
  EXPECT_TRUE(s.showChanged);
  EXPECT_TRUE(s.skipExceptions);
  EXPECT_EQ(s.logFileSizeLimitKb.Text(), "1024");
  EXPECT_EQ(s.spaceLimit.Text(), "word");
  EXPECT_EQ(SpaceLimitMegabytes(s), 0);

  WriteIni("[settings]\nlogfile_size_limkb=$10\n");
  // $10 is hex, so it reads as 16 and is kept as that decimal text.
  EXPECT_EQ(Loaded().logFileSizeLimitKb.Text(), "16");
}

TEST_F(SettingsStoreTest, CountedListsFollowTheirCounts) {
  Settings s;
  s.backupList = ItemsOfRows({"r0", "r1", "r2", "r3", "r4"});
  ASSERT_EQ(FailureText(store.SaveSettings(s)), "");
  // The second save writes a count of 3 over the first save's 5.
  s.backupList.resize(3);
  ASSERT_EQ(FailureText(store.SaveSettings(s)), "");
  IniFile ini(store.SettingsFilePath());
  EXPECT_EQ(ini.ReadInteger("settings", "source_count", -1), 3);
  EXPECT_EQ(ini.ReadString("settings", "source4", ""), "r4");  // stale keys stay
  EXPECT_EQ(RowsOf(Loaded().backupList), (std::vector<std::string>{"r0", "r1", "r2"}));

  // Rows the file does not hold are not invented: only those present below the count load,
  // empty ones included.
  WriteIni("[settings]\nsource_count=4\nsource0=only\nsource2=\nsource4=beyond\n");
  // A count of 4 bounds the indices at 0..3. source0 and the empty source2 load in index order,
  // source1 and source3 are absent and skipped, and source4 lies past the count.
  EXPECT_EQ(RowsOf(Loaded().backupList), (std::vector<std::string>{"only", ""}));
}

TEST_F(SettingsStoreTest, AnEmptyMaskListComesBackAsTheDefaultMasks) {
  Settings s;
  s.maskList.clear();
  ASSERT_EQ(FailureText(store.SaveSettings(s)), "");
  // The empty list is saved as a count of 0, yet loads as the three default masks; the negative
  // count below does the same.
  EXPECT_NE(Ini().find("mask_count=0\n"), std::string::npos);
  EXPECT_EQ(Loaded().maskList, (std::vector<std::string>{"*.bak", "*.~*", "*.tmp"}));

  WriteIni("[settings]\nmask_count=-2\nmask0=*.x\n");
  EXPECT_EQ(Loaded().maskList.size(), 3u);
}

// Unlike the masks, an emptied list stays empty; only a file without the key (every file
// from before it) gives the defaults.
TEST_F(SettingsStoreTest, ExcludedFoldersReadTheirDefaultOnlyWhenTheKeyIsMissing) {
  using List = std::vector<std::string>;
  const struct {
    const char* file;
    List loaded;
  } cases[] = {
      {"[settings]\nmask_count=0\n", {".cache", ".local/share/Trash"}},
      {"[settings]\nexcludefolder_count=0\nexcludefolder0=stale\n", {}},
      {"[settings]\nexcludefolder_count=2\nexcludefolder0=node_modules\nexcludefolder1=a b/*\n",
       {"node_modules", "a b/*"}},
      {"[settings]\nexcludefolder_count=3\nexcludefolder0=x\nexcludefolder2=z\n", {"x", "z"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    WriteIni(c.file);
    EXPECT_EQ(Loaded().excludedFolders, c.loaded);
  }
  for (const List& list : {List{}, List{".cache", "*/build", "name with = and ;"}}) {
    // Each list is saved into a new file, so the count and rows come only from this save.
    std::filesystem::remove(store.SettingsFilePath());
    Settings s;
    s.excludedFolders = list;
    ASSERT_EQ(FailureText(store.SaveSettings(s)), "");
    EXPECT_EQ(Loaded().excludedFolders, list);
  }
  // This checks the last list's lines, where '=' and ';' inside a value are written unescaped.
  EXPECT_NE(Ini().find("\nexcludefolder_count=3\nexcludefolder0=.cache\nexcludefolder1=*/build\n"
                       "excludefolder2=name with = and ;\n"),
            std::string::npos);
}

TEST_F(SettingsStoreTest, DamagedFilesLoadWithoutHarm) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t rows;
  };
  const std::string bigValue(std::size_t{10} << 20, 'v');
  const Case cases[] = {
      {"huge count", "[settings]\nsource_count=2147483647\nsource7=seven\n", 1},
      {"negative count", "[settings]\nsource_count=-5\nsource0=x\n", 0},
      {"garbage", "\x01\x02garbage\n[settings\n=\n[settings]\nsource_count=1\nsource0=a||b||\n", 1},
      {"other section only", "[other]\nsource_count=2\nsynchronize=0\n", 0},
      {"binary", std::string("[settings]\nsource_count=1\nsource0=\x00\xFF\xFE||\n", 37), 1},
      {"10 MB value", "[settings]\nsource_count=1\nsource0=" + bigValue + "\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteIni(c.text);
    Settings s = Loaded();
    ASSERT_EQ(s.backupList.size(), c.rows);
    // Synchronize is on by default and stays on; in "other section only", the synchronize=0 under
    // [other] is ignored.
    EXPECT_TRUE(s.synchronize);
    // Rows are kept whole (a long one is never run, and written back as it stands); the
    // size cap of the file bounds them.
    for (const std::string& row : RowsOf(s.backupList)) EXPECT_LE(row.size(), c.text.size());
    EXPECT_EQ(Ini(), c.text);  // loading never touches the file
  }
  WriteIni(cases[0].text);
  // The single row from the huge-count case is source7's text.
  EXPECT_EQ(FormatBackupRow(Loaded().backupList[0]), "seven");

  // A count beyond the cap loads the rows below it, and no more.
  std::string full = "[settings]\nsource_count=999999999\n";
  // This writes kMaxListRows + 1 rows, indices 0 to kMaxListRows.
  for (int n = 0; n <= kMaxListRows; ++n)
    full += "source" + std::to_string(n) + "=r" + std::to_string(n) + "\n";
  WriteIni(full);
  Settings s = Loaded();
  ASSERT_EQ(s.backupList.size(), static_cast<std::size_t>(kMaxListRows));
  // The last row loaded is r99999, so kMaxListRows is 100000 and the row at index 100000 is
  // dropped.
  EXPECT_EQ(FormatBackupRow(s.backupList.back()), "r99999");
}

// A keepversionsdays that does not read is reported at start, not taken as 0 (off).
TEST_F(SettingsStoreTest, AnUnreadableDayCountIsReported) {
  for (const char* days : {"7x", "99999999999", "-3"}) {
    SCOPED_TRACE(days);
    WriteIni(std::string("[settings]\nkeepversionsdays=") + days + "\n");
    // Each text fails the range check of 0 to 36500: "7x" has leftover letters, the long number is
    // too large and -3 is negative.
    EXPECT_EQ(Loaded().keepVersionsDays, kKeepVersionsUnreadable);
    EXPECT_EQ(
        store.CheckSettingsFile().value(),
        std::vector<std::string>{
            "The value keepversionsdays=" + std::string(days) + " in " + store.SettingsFilePath() +
            " is not a whole number from 0 to 36500; every deleted or replaced file is "
            "kept and no kept version is removed until the days are set."});
  }
  for (const char* text : {"[settings]\nkeepversionsdays=14\n", "[settings]\n"}) {
    WriteIni(text);
    // A valid day count and a missing key both report nothing.
    EXPECT_TRUE(store.CheckSettingsFile().value().empty());
  }
}

// A backup item too long to read back whole (written by hand or by an older program) is
// loaded as it stands, written back unchanged and reported; other values are still cut.
TEST_F(SettingsStoreTest, AnOverlongRowIsKeptAsItStandsAndReported) {
  const std::string longRow = std::string(3000, 'a') + "||/t||Manual||0:0:0||||";
  WriteIni("[settings]\nsource_count=2\nsource0=" + longRow +
           "\nsource1=/s||/t||Manual||0:0:0||||\nmask_count=1\nmask0=" + std::string(3000, 'm') +
           "\n");
  Settings s = Loaded();
  ASSERT_EQ(s.backupList.size(), 2u);
  EXPECT_EQ(FormatBackupRow(s.backupList[0]), longRow);
  // The mask has no such exception and is cut to 2047 characters.
  EXPECT_EQ(s.maskList[0].size(), 2047u);
  s.backupList[1].SetLastBackupText("stamp");
  // Saving the stamps rewrites the list, and source0 goes back out unchanged at its full length.
  ASSERT_EQ(FailureText(store.SaveBackupTimes(s)), "");
  EXPECT_NE(Ini().find("\nsource0=" + longRow + "\n"), std::string::npos);
  EXPECT_EQ(store.CheckSettingsFile().value(),
            std::vector<std::string>{"The backup item source0 in " + store.SettingsFilePath() +
                                     " is longer than 2047 characters; it is kept as it stands "
                                     "and not run."});
}

// A settings file that exists but cannot be read, or holds text but none of our sections, is
// said so; the settings are the defaults and no write replaces it. A FIFO or a device in
// its place cannot hang the program.
TEST_F(SettingsStoreTest, AnUnusableFileIsReportedAndNeverReplaced) {
  const std::string path = store.SettingsFilePath();
  const struct Case {
    const char* name;
    std::function<void()> make;
    const char* reason;
  } cases[] = {
      {"binary garbage",
       [&] {
         // The explicit length keeps the embedded NUL bytes.
         WriteIni(
             std::string("\x7f"
                         "ELF\x02\x01\x00\x00source_count=1\n\xff",
                         24));
       },
       "no [settings] section"},
      {"zeroed by a crash", [&] { WriteIni(std::string(4096, '\0')); }, "no [settings] section"},
      {"a folder", [&] { tmp.MakeDir("Vaultwick.ini"); }, "Is a directory"},
#ifndef _WIN32
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "not a regular file"},
      {"a device", [&] { ASSERT_EQ(::symlink("/dev/null", path.c_str()), 0); },
       "not a regular file"},
      {"a link loop", [&] { ASSERT_EQ(::symlink(path.c_str(), path.c_str()), 0); },
       "Too many levels of symbolic links"},
#endif
      {"over the size cap",
       [&] {
         // A small real file is extended sparsely past the cap, so its start is still valid text.
         WriteIni("[settings]\nsource_count=1\n");
         UniqueFd fd(fs::OpenFileForAppending(path));
         ASSERT_TRUE(fd.valid());
         ASSERT_EQ(fs::Truncate(fd.get(), 65LL * 1024 * 1024), 0);
       },
       "larger than 64 MiB"},
  };
  Settings changed;
  changed.synchronize = false;
  changed.backupList = ItemsOfRows({"/a||/b||Manual||0:0:0||||"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all because an earlier case may have left a folder at the path.
    std::filesystem::remove_all(path);
    c.make();
    const fs::FileStat before = testing::StatOf(path);
    // Every case must leave something at the path.
    ASSERT_NE(before.st_mode, 0u);
    // Compared only as a small regular file (opening a FIFO would wait for a writer; the
    // sparse one's size tells enough).
    const bool regular = S_ISREG(before.st_mode) && before.st_size < std::int64_t{1} << 20;
    const std::string content = regular ? Ini() : "";

    // The message ends with the reason: the check's own wording, or the system's text for the
    // error.
    EXPECT_EQ(FailureText(store.CheckSettingsFile()),
              "Cannot use the settings file " + path + ": " + c.reason);
    Settings s = Loaded();
    EXPECT_TRUE(s.synchronize);
    EXPECT_TRUE(s.backupList.empty());
    const std::string refused = "Unable to write to " + path;
    // Each writer gives the same refusal naming the file.
    EXPECT_EQ(FailureText(store.SaveSettings(changed)), refused);
    EXPECT_EQ(FailureText(store.SaveBackupTimes(changed)), refused);
    EXPECT_EQ(FailureText(store.WriteChangesDialogGeometry({1, 2, 3, 4})), refused);
    EXPECT_EQ(FailureText(store.WriteSettingsWindowGeometry({})), refused);
    EXPECT_EQ(FailureText(store.WriteMainWindowGeometry(WindowRect{1, 2, 3, 4}, 0)), refused);

    const fs::FileStat after = testing::StatOf(path);
    // A save that wrote a new file and renamed it over this one would change the inode.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_size, before.st_size);
    if (regular) {
      EXPECT_EQ(Ini(), content);
    }
  }

  // Usable: a missing, empty or blank file, and one holding only the changes dialog's keys.
  for (const char* text : {"", "\r\n\n  \n", "[changes]\ntop=1\n", "junk\n[Settings]\n"}) {
    SCOPED_TRACE(text);
    std::filesystem::remove_all(path);
    // "junk\n[Settings]\n" counts as usable because section names match without regard to case.
    WriteIni(text);
    EXPECT_EQ(FailureText(store.CheckSettingsFile()), "");
    EXPECT_EQ(FailureText(store.SaveBackupTimes(changed)), "");
  }
  std::filesystem::remove_all(path);
  // A missing file is usable too: the first save creates it.
  EXPECT_EQ(FailureText(store.CheckSettingsFile()), "");
#ifdef _WIN32
  GTEST_SKIP() << "the rows with a FIFO, a device and a link loop need POSIX files";
#endif
}

// A read that fails at load and works a moment later (the fault campaign's EIO on the load's
// read): the defaults the load fell back on must not replace the file, until a load succeeds.
TEST_F(SettingsStoreTest, AFailedLoadRefusesWritesUntilALoadSucceeds) {
  const std::string file = "[settings]\nsource_count=1\nsource0=/a||/b||Manual||0:0:0||||\n";
  WriteIni(file);
  const std::string path = store.SettingsFilePath();
  std::filesystem::rename(path, path + ".away");
  ASSERT_TRUE(std::filesystem::create_directory(path));  // reads as an error, as EIO would
  Settings s;
  store.LoadSettings(s);
  // The load failed, and the store remembers this.
  EXPECT_FALSE(store.LastLoad().ok());
  ASSERT_TRUE(std::filesystem::remove(path));
  // The file is readable again, but the store still holds the failed load.
  std::filesystem::rename(path + ".away", path);

  EXPECT_TRUE(s.backupList.empty());
  // Both saves are refused, so the empty list the failed load left cannot wipe out the stored row.
  EXPECT_EQ(FailureText(store.SaveBackupTimes(s)), "Unable to write to " + path);
  EXPECT_EQ(FailureText(store.SaveSettings(s)), "Unable to write to " + path);
  EXPECT_EQ(Ini(), file);

  // A successful load clears the refusal, and the row comes back.
  store.LoadSettings(s);
  EXPECT_TRUE(store.LastLoad().ok());
  EXPECT_EQ(RowsOf(s.backupList), std::vector<std::string>{"/a||/b||Manual||0:0:0||||"});
  EXPECT_TRUE(store.SaveBackupTimes(s).ok());
}

TEST_F(SettingsStoreTest, ARefusedWriteReportsTheFileAndKeepsIt) {
  // A plain file stands where the data folder should be, so nothing can be created inside it.
  tmp.WriteFile("blocked", "a file where the data folder should be");
  SettingsStore blocked(tmp / "blocked");
  EXPECT_EQ(FailureText(blocked.SaveSettings(Settings{})),
            "Unable to write to " + tmp.path() + Native("/blocked/Vaultwick.ini"));
  EXPECT_NE(FailureText(blocked.SaveBackupTimes(Settings{})), "");
  EXPECT_NE(FailureText(blocked.WriteChangesDialogGeometry({1, 2, 3, 4})), "");
}

// A line end in a value would cut it and make its rest keys of their own ("x\rsource_count=0").
TEST_F(SettingsStoreTest, AValueWithALineBreakIsRefusedAndTheFileKept) {
  const std::string old = "[settings]\nautoarchivefolder=/archives\n";
  const struct {
    std::function<void(Settings&, const std::string&)> set;
    std::string refusal;
  } cases[] = {
      {[](Settings& s, const std::string& v) { s.autoArchiveFolder = v; },
       "The archive folder cannot contain a line break."},
      {[](Settings& s, const std::string& v) { s.spaceLimit = WholeNumberSetting(v); },
       "The free space limit cannot contain a line break."},
      {[](Settings& s, const std::string& v) { s.removeOlderThan = WholeNumberSetting(v); },
       "The archive age cannot contain a line break."},
      {[](Settings& s, const std::string& v) { s.maskList.push_back(v); },
       "A file mask cannot contain a line break."},
      {[](Settings& s, const std::string& v) { s.excludedFolders.push_back(v); },
       "An excluded folder cannot contain a line break."},
      {[](Settings& s, const std::string& v) { s.backupList.push_back(ParseBackupRow(v)); },
       "A backup item cannot contain a line break."},
      {[](Settings& s, const std::string& v) {
         // A line break in any field of an item, here the target, refuses the item in the same
         // way.
         s.backupList.emplace_back(BackupItemFields{"/src", "/dst" + v, kTypeManual, "0:0:0"}, "");
       },
       "A backup item cannot contain a line break."},
  };
  for (const auto& c : cases) {
    // Each form breaks the line: CR alone, LF alone, and CR LF.
    for (const std::string value : {"x\rsource_count=0", "x\ny", "x\r\n"}) {
      SCOPED_TRACE(c.refusal + " / " + value);
      WriteIni(old);
      Settings s;
      c.set(s, value);
      EXPECT_EQ(FailureText(store.SaveSettings(s)), c.refusal);
      // A run's stamps are saved whatever a settings field holds meanwhile.
      const bool row = !s.backupList.empty();
      // SaveBackupTimes writes only the list, so it is refused only when a row carries the line
      // break.
      EXPECT_EQ(FailureText(store.SaveBackupTimes(s)), row ? c.refusal : "");
      if (row) {
        // The refused list leaves the old text in place.
        EXPECT_EQ(Ini(), old);
      }
    }
  }
}

TEST_F(SettingsStoreTest, AReadOnlyDataFolderKeepsTheOldFile) {
#ifdef _WIN32
  GTEST_SKIP() << "a read-only folder on Windows still takes new files";
#else
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  const std::string old = "[settings]\nsynchronize=0\n";
  WriteIni(old);
  // Mode 0500 blocks new files in the folder, so no temporary file can be made beside the settings
  // file.
  ASSERT_EQ(::chmod(tmp.path().c_str(), 0500), 0);
  EXPECT_EQ(FailureText(store.SaveSettings(Settings{})),
            "Unable to write to " + store.SettingsFilePath());
  ::chmod(tmp.path().c_str(), 0700);
  EXPECT_EQ(Ini(), old);
#endif
}

TEST_F(SettingsStoreTest, SaveBackupTimesWritesTheListOnlyAndThenRefreshes) {
  // synchronize=0 and the stale source3 must survive, because only the count and the rows being
  // saved are written.
  WriteIni("[settings]\nsynchronize=0\nsource_count=4\nsource3=old\n");
  int refreshed = 0;
  store.SetBackupTimesSavedHook([&] { ++refreshed; });
  Settings s;
  s.backupList = ItemsOfRows({"a||", "b||"});
  ASSERT_EQ(FailureText(store.SaveBackupTimes(s)), "");
  // The hook runs once after the successful save. The blocked store below fails and does not run
  // it, so the count stays 1.
  EXPECT_EQ(refreshed, 1);
  EXPECT_EQ(Ini(),
            "[settings]\nsynchronize=0\nsource_count=2\nsource3=old\nsource0=a||\nsource1=b||\n");

  tmp.WriteFile("blocked", "");
  SettingsStore blocked(tmp / "blocked");
  blocked.SetBackupTimesSavedHook([&] { ++refreshed; });
  EXPECT_NE(FailureText(blocked.SaveBackupTimes(s)), "");
  EXPECT_EQ(refreshed, 1);
}

TEST_F(SettingsStoreTest, WindowGeometryKeys) {
  SettingsWindowGeometry designed{{10, 20, 600, 400}, {170, 170, 125, 75, 125}};
  // With no keys, the designed geometry comes back as it was given.
  EXPECT_EQ(store.ReadSettingsWindowGeometry(designed), designed);
  SettingsWindowGeometry moved{{-5, 7, 800, 500}, {1, 2, 3, 4, 5}};
  ASSERT_EQ(FailureText(store.WriteSettingsWindowGeometry(moved)), "");
  EXPECT_EQ(store.ReadSettingsWindowGeometry(designed), moved);

  ASSERT_EQ(FailureText(store.WriteChangesDialogGeometry({1, 2, 3, 4})), "");
  EXPECT_EQ(store.ReadChangesDialogGeometry({}), (WindowRect{1, 2, 3, 4}));
  // The rect {1, 2, 3, 4} is stored as left=1, top=2, width=3 and height=4, so WindowRect holds
  // left, top, width and height in that order.
  EXPECT_NE(Ini().find("[changes]\ntop=2\nleft=1\nheight=4\nwidth=3\n"), std::string::npos);
  // The fifth column value, 5, is stored under hc1s4.
  EXPECT_NE(Ini().find("hc1s4=5\n"), std::string::npos);
}

TEST_F(SettingsStoreTest, MainWindowOnFirstStartAndLater) {
  // First start: nothing is read, and exit writes lastbackuptime as day 0.
  EXPECT_FALSE(store.ReadMainWindowGeometry(WindowRect{1, 1, 1, 1}).has_value());
  // On first start the value to write is 0 whatever time is passed.
  EXPECT_EQ(store.LastBackupTimeToWrite(123.5), 0.0);
  ASSERT_EQ(FailureText(store.WriteMainWindowGeometry(WindowRect{30, 40, 700, 500}, 0.0)), "");
  EXPECT_NE(Ini().find("lastbackuptime=" + DateTimeToText(0.0) + "\n"), std::string::npos);

  // A new store sees the file the exit write created, so it is no longer a first start.
  SettingsStore later(tmp.path());
  EXPECT_FALSE(later.FirstStart());
  std::optional<MainWindowGeometry> got = later.ReadMainWindowGeometry({});
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->rect, (WindowRect{30, 40, 700, 500}));
  EXPECT_EQ(got->lastBackupTime, 0.0);
  EXPECT_EQ(later.LastBackupTimeToWrite(got->lastBackupTime), 0.0);

  // Maximized: only lastbackuptime is written.
  ASSERT_EQ(FailureText(later.WriteMainWindowGeometry(std::nullopt, 46000.5)), "");
  got = later.ReadMainWindowGeometry({});
  ASSERT_TRUE(got.has_value());
  EXPECT_EQ(got->rect, (WindowRect{30, 40, 700, 500}));
  // The time is stored as text, so it is compared within a tolerance.
  EXPECT_NEAR(got->lastBackupTime, 46000.5, 1e-6);

  // Missing or unreadable lastbackuptime: the current time; missing keys: the designed rect.
  WriteIni("[settings]\nlastbackuptime=soon\n");
  DayNumber before = Now();
  got = later.ReadMainWindowGeometry(WindowRect{1, 2, 3, 4});
  ASSERT_TRUE(got.has_value());
  // An unreadable lastbackuptime gives a time no earlier than the moment taken just before the
  // read.
  EXPECT_GE(got->lastBackupTime, before - 1e-6);
  EXPECT_EQ(got->rect, (WindowRect{1, 2, 3, 4}));
}

TEST(ChooseDataFolderTest, ProgramFolderOverPerUserFolder) {
  TempDir tmp;
  ScopedEnv data("XDG_DATA_HOME", (tmp / "xdg").c_str());
  const std::string program = tmp.WriteFile("bin/vaultwick", "");
  const std::string beside = tmp.WriteFile("bin/Vaultwick.ini", "");

  // A settings file beside the program makes the program's folder the data folder.
  EXPECT_EQ(ChooseDataFolder(program), tmp.path() + Native("/bin/"));
  EXPECT_FALSE(std::filesystem::exists(tmp / "xdg"));  // not created when not used

  // A folder given outright is used and created, parents included.
  EXPECT_EQ(ChooseDataFolder(program, tmp / "given/deep"), tmp.path() + Native("/given/deep/"));
  EXPECT_TRUE(std::filesystem::is_directory(tmp / "given/deep"));

#ifdef _WIN32
  GTEST_SKIP() << "the per-user folder is the known folder AppData on Windows, not XDG_DATA_HOME";
#else
  std::filesystem::remove(beside);
  // With no file beside the program, the data folder is a subfolder of XDG_DATA_HOME, created on
  // use.
  EXPECT_EQ(ChooseDataFolder(program), tmp.path() + "/xdg/vaultwick/");
  EXPECT_TRUE(std::filesystem::is_directory(tmp / "xdg/vaultwick"));
#endif
}

TEST(ChooseDataFolderTest, HomeFallback) {
#ifdef _WIN32
  GTEST_SKIP() << "the per-user folder is the known folder AppData on Windows, not below HOME";
#else
  TempDir tmp;
  ScopedEnv data("XDG_DATA_HOME", "relative/is/ignored");
  ScopedEnv home("HOME", tmp.path().c_str());
  // A relative XDG_DATA_HOME is ignored, so the folder falls back to .local/share below HOME.
  EXPECT_EQ(ChooseDataFolder(tmp / "nowhere/vaultwick"), tmp.path() + "/.local/share/vaultwick/");
  EXPECT_TRUE(std::filesystem::is_directory(tmp / ".local/share/vaultwick"));
  struct stat st {};
  ASSERT_EQ(::stat((tmp / ".local/share/vaultwick").c_str(), &st), 0);
  // Group and other bits are all clear on the created folder.
  EXPECT_EQ(st.st_mode & 077, 0u);  // created private
#endif
}

}  // namespace
}  // namespace vw
