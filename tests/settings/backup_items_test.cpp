#include "settings/backup_items.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "common/backup_rows.h"
#include "common/failure_text.h"
#include "common/file_tools.h"
#include "common/temp_dir.h"
#include "settings/ini_file.h"
#include "settings/settings_store.h"
#include "util/physical_path.h"

namespace vw {
namespace {

using Rows = std::vector<std::string>;
using Items = std::vector<BackupItem>;
using testing::FailureText;
using testing::ItemsOfRows;
using testing::Native;
using testing::OkAndTrue;
using testing::RowsOf;

// An absolute folder as the user types it on this system: "C:\s" on Windows, where "\s" alone
// is taken from the current drive.
std::string Abs(const std::string& posixPath) {
#ifdef _WIN32
  return "C:" + Native(posixPath);
#else
  return posixPath;
#endif
}

TEST(BackupColumnsTest, GetColValue) {
  const Rows rows = {"a||b||c||d||e||", "a||b", "", "x|||y||"};
  struct Case {
    int row, column;
    const char* want;
  };
  const Case cases[] = {
      {0, 0, "a"}, {0, 4, "e"}, {0, 5, ""},  {0, 6, ""},   {0, -1, ""}, {1, 1, "b"},
      {1, 2, ""},  {2, 0, ""},  {3, 0, "x"}, {3, 1, "|y"}, {-1, 0, ""}, {4, 0, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetColValue(rows, c.row, c.column), c.want) << c.row << "/" << c.column;
}

TEST(BackupColumnsTest, SetColValue) {
  struct Case {
    const char* row;
    int column;
    const char* want;
  };
  const Case cases[] = {
      {"a||b||c||d||e||", 4, "a||b||c||d||X||"},  // the trailing separator stays
      {"a||b||c||d||e", 4, "a||b||c||d||X||"},    // a missing one is added
      {"a||b||c||d||e||", 0, "X||b||c||d||e||"},
      {"a||b||c||d||e||", 5, "a||b||c||d||e||X||"},
      {"a||b", 1, "a||X||"},
      {"a||b", 2, "a||b"},  // no such column: unchanged
      {"a||b", 4, "a||b"},
      {"", 0, "X||"},
  };
  for (const Case& c : cases) {
    Rows rows = {c.row};
    SetColValue(rows, 0, c.column, "X");
    EXPECT_EQ(rows[0], c.want) << c.row << " column " << c.column;
  }
  Rows rows = {"a||"};
  SetColValue(rows, 1, 0, "X");
  SetColValue(rows, -1, 0, "X");
  EXPECT_EQ(rows, Rows{"a||"});
}

TEST(BackupColumnsTest, CountColumns) {
  const Rows rows = {"a||b||c||d||e||", "", "a||b", "|||", "||||"};
  EXPECT_EQ(CountColumns(rows, 0), 5);
  EXPECT_EQ(CountColumns(rows, 1), 0);
  EXPECT_EQ(CountColumns(rows, 2), 1);
  EXPECT_EQ(CountColumns(rows, 3), 2);  // finds may overlap
  EXPECT_EQ(CountColumns(rows, 4), 3);
  EXPECT_EQ(CountColumns(rows, 5), 0);
}

TEST(BackupListMoveTest, SelectionFollowsTheMovedItem) {
  Rows rows = {"a", "b", "c"};
  int selected = 1;
  EXPECT_TRUE(MoveItemUp(rows, 1, selected));
  EXPECT_EQ(rows, (Rows{"b", "a", "c"}));
  EXPECT_EQ(selected, 0);

  EXPECT_FALSE(MoveItemUp(rows, 0, selected));
  EXPECT_FALSE(MoveItemDown(rows, 2, selected));
  EXPECT_FALSE(MoveItemDown(rows, -1, selected));
  EXPECT_FALSE(MoveItemUp(rows, 3, selected));
  EXPECT_EQ(rows, (Rows{"b", "a", "c"}));
  EXPECT_EQ(selected, 0);

  EXPECT_TRUE(MoveItemDown(rows, 0, selected));
  EXPECT_EQ(rows, (Rows{"a", "b", "c"}));
  EXPECT_EQ(selected, 1);

  // Moving another row leaves the selection where it is.
  EXPECT_TRUE(MoveItemDown(rows, 0, selected));
  EXPECT_EQ(rows, (Rows{"b", "a", "c"}));
  EXPECT_EQ(selected, 1);
}

// A row read from the file gives its typed columns, and is written back byte for byte
// whatever it holds: the scheduler takes what does not read as it always has.
TEST(BackupItemTest, ReadsTheColumnsOfAnyRowAndKeepsItsText) {
  const std::string date = DateTimeToText(EncodeDateTime({2026, 3, 14, 15, 9, 26, 0}));
  const std::optional<DayNumber> when = EncodeDateTime({2026, 3, 14, 15, 9, 26, 0});
  struct Case {
    std::string row;
    const char *source, *target;
    BackupType type;
    std::optional<double> interval;
    std::optional<DayNumber> lastBackup;
    bool startsWhenTargetArrives = false;
  };
  const Case cases[] = {
      {"/s||/t||Defined Interval||168:00:00||" + date + "||", "/s", "/t",
       BackupType::DefinedInterval, 7.0, when},
      {"/s||/t||Defined Interval||168:00:00||" + date + "||When target arrives||", "/s", "/t",
       BackupType::DefinedInterval, 7.0, when, true},
      {"/s||/t||Manual||0:0:0||||When target arrives", "/s", "/t", BackupType::Manual, 0.0,
       std::nullopt, true},  // the last separator missing
      {"/s||/t||Manual||0:0:0||||when target arrives||", "/s", "/t", BackupType::Manual, 0.0,
       std::nullopt},  // letter case counts
      {"/s||/t||Time of the Day||18:00:00||" + date, "/s", "/t", BackupType::TimeOfDay, 0.75,
       when},  // the last separator missing
      {"/s||/t||Manual||0:0:0||||extra||", "/s", "/t", BackupType::Manual, 0.0, std::nullopt},
      {"/s||/t||manual||24||garbage||", "/s", "/t", BackupType::Other, std::nullopt,
       std::nullopt},  // letter case counts; "24" and "garbage" do not read
      {"/s||/t||Weekly||1:00:00||", "/s", "/t", BackupType::Other, 1.0 / 24, std::nullopt},
      {"a||b", "a", "b", BackupType::Other, std::nullopt, std::nullopt},
      {"x|||y||", "x", "|y", BackupType::Other, std::nullopt, std::nullopt},
      {"", "", "", BackupType::Other, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const BackupItem item = ParseBackupRow(c.row);
    EXPECT_EQ(item.Source(), c.source);
    EXPECT_EQ(item.Target(), c.target);
    EXPECT_EQ(item.Type(), c.type);
    EXPECT_EQ(item.Interval(), c.interval);
    EXPECT_EQ(item.LastBackup(), c.lastBackup);
    EXPECT_EQ(item.StartsWhenTargetArrives(), c.startsWhenTargetArrives);
    EXPECT_EQ(item.Fields(), FieldsOfRow(ItemsOfRows({c.row}), 0));
    EXPECT_EQ(FormatBackupRow(item), c.row);
  }
  EXPECT_EQ(BackupItem(), ParseBackupRow(""));
}

// The stamp changes the Last Backup column as SetColValue does, and the typed time with it.
TEST(BackupItemTest, TheStampFollowsTheColumnRules) {
  const DayNumber now = EncodeDateTime({2026, 3, 14, 15, 9, 26, 0});
  for (const std::string row :
       {"/s||/t||Manual||0:0:0||old||", "/s||/t||Manual||0:0:0||old",
        "/s||/t||Manual||0:0:0||old||more||", "/s||/t||Manual||0:0:0||old||When target arrives||",
        "/s||/t", "/s"}) {
    SCOPED_TRACE(row);
    Rows rows = {row};
    SetColValue(rows, 0, kColLastBackup, DateTimeToText(now));
    BackupItem item = ParseBackupRow(row);
    item.SetLastBackupText(DateTimeToText(now));
    EXPECT_EQ(FormatBackupRow(item), rows[0]);
    const bool stamped = rows[0] != row;
    EXPECT_EQ(item.LastBackupText(), stamped ? DateTimeToText(now) : "");
    EXPECT_EQ(item.LastBackup(), stamped ? std::optional<DayNumber>(now) : std::nullopt);
    EXPECT_EQ(item.StartsWhenTargetArrives(), ParseBackupRow(row).StartsWhenTargetArrives());
  }
}

// "Start when the target folder becomes available" is a sixth column written only when on:
// an item without it is stored as it always was, and switching it off takes the column away.
TEST(BackupItemTest, TheTargetArrivalColumnIsWrittenOnlyWhenOn) {
  BackupItemFields fields{Abs("/s"), Abs("/t"), "Manual", "0:0:0"};
  const std::string folders = Abs("/s") + "||" + Abs("/t");
  const BackupItem off(fields, "stamp");
  EXPECT_EQ(FormatBackupRow(off), folders + "||Manual||0:0:0||stamp||");
  EXPECT_FALSE(off.StartsWhenTargetArrives());

  fields.startWhenTargetArrives = true;
  const BackupItem on(fields, "stamp");
  EXPECT_EQ(FormatBackupRow(on), folders + "||Manual||0:0:0||stamp||When target arrives||");
  EXPECT_TRUE(on.StartsWhenTargetArrives());
  EXPECT_EQ(on.Fields(), fields);
  EXPECT_EQ(ParseBackupRow(FormatBackupRow(on)), on);

  Items items = {on};
  fields.startWhenTargetArrives = false;
  EXPECT_TRUE(testing::OkAndTrue(ModifyBackupItem(fields, items, 0)));
  EXPECT_EQ(items[0], off);
}

class BackupListEditTest : public ::testing::Test {
 protected:
  // Answers the target question and records it.
  bool Ask(const std::string& question) {
    questions.push_back(question);
    return answer;
  }
  BackupListEdit Add(const BackupItemFields& f) {
    return AddBackupItem(
        f, items, selected, [this](const std::string& q) { return Ask(q); }, now);
  }

  testing::TempDir tmp;
  std::string target = tmp.MakeDir("target");
  Items items = ItemsOfRows({"first||t||Manual||1:00:00||stamp||"});
  int selected = -1;
  bool answer = false;
  std::vector<std::string> questions;
  DayNumber now = EncodeDateTime({2026, 3, 14, 15, 9, 26, 0});
};

TEST_F(BackupListEditTest, AddAppendsAStampedRowAndSelectsIt) {
  auto edit = Add({Abs("/home/me/src"), target, "Defined Interval", "168:00:00"});
  EXPECT_TRUE(OkAndTrue(edit));
  EXPECT_EQ(FailureText(edit), "");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(FormatBackupRow(items[1]), Abs("/home/me/src") + "||" + target +
                                           "||Defined Interval||168:00:00||" + DateTimeToText(now) +
                                           "||");
  EXPECT_EQ(selected, 1);
  EXPECT_TRUE(questions.empty());
}

// A run started by a timer from another folder must find the folders the user meant: Add and
// Modify store relative names made absolute against the current folder, by their text alone.
TEST_F(BackupListEditTest, RelativeFoldersAreStoredAbsolute) {
  const std::filesystem::path cwd = std::filesystem::current_path();
  const std::string here = PhysicalPath(tmp.MakeDir("here"));
  tmp.MakeDir("here/target");
#ifdef _WIN32
  // Wine plants host links, which must lead somewhere that exists.
  testing::LinkPlanter links;
  ASSERT_TRUE(links.Plant(tmp.MakeDir("elsewhere"), here + "\\link"));
#else
  ASSERT_EQ(symlink("/nowhere", (here + "/link").c_str()), 0);
#endif
  std::filesystem::current_path(here);
  struct Case {
    std::string source, target, storedSource, storedTarget;
  };
  const std::vector<Case> cases = {
      {"docs", "target", here + Native("/docs"), here + Native("/target")},
      {"./docs/", ".//target/.", here + Native("/docs"), here + Native("/target")},
      // Links unresolved.
      {"link/../docs", "../here/target", here + Native("/docs"), here + Native("/target")},
      {"link/sub", "target", here + Native("/link/sub"), here + Native("/target")},
#ifdef _WIN32
      // A whole path is made whole by its text too, a separator it ends in kept.
      {Abs("/abs/./as typed/"), here + "/target", Abs("/abs/as typed/"), here + Native("/target")},
#else
      {"/abs/./as typed/", here + "/target", "/abs/./as typed/", here + "/target"},
#endif
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " -> " + c.target);
    items.clear();
    EXPECT_TRUE(OkAndTrue(Add({c.source, c.target, "Manual", "1:00:00"})));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].Source(), c.storedSource);
    EXPECT_EQ(items[0].Target(), c.storedTarget);
    EXPECT_TRUE(OkAndTrue(ModifyBackupItem({c.source, c.target, "Manual", "1:00:00"}, items, 0)));
    EXPECT_EQ(items[0].Source(), c.storedSource);
    EXPECT_EQ(items[0].Target(), c.storedTarget);
  }
  EXPECT_TRUE(questions.empty());  // the relative target was found where it was meant
  std::filesystem::current_path(cwd);
}

TEST_F(BackupListEditTest, AddChecksTypeAndInterval) {
  struct Case {
    const char* type;
    const char* interval;
    const char* refusal;  // "" when added
  };
  // A text that is no time names the form it must take.
  const char* unreadable =
      "Invalid interval or time setting.\rType the time as h:mm:ss, for example 13:55:00.";
  const char* outOfRange = "Invalid interval or time setting.";
  const Case cases[] = {
      // A time of day is accepted from 0:00:00 to 23:59:59; 24 hours and more keep their
      // meaning (whole days are ignored).
      {"Time of the Day", "18:00:00", ""},
      {"Time of the Day", "13:55:00", ""},
      {"Time of the Day", "0:00:00", ""},
      {"Time of the Day", "23:59:59", ""},
      {"Time of the Day", "42:00:00", ""},
      {"Time of the Day", "13:55", unreadable},
      {"Defined Interval", "23:59:59", outOfRange},
      {"Defined Interval", "24:00:00", ""},
      {"Manual", "0:0:0", ""},
      {"Manual", "24", unreadable},
      {"typed text", "12:00:00", ""},  // runs only when started by hand, as Manual
      {"typed text", "no time", unreadable},
      {"Manual", "", unreadable},
  };
  for (const Case& c : cases) {
    items.clear();
    auto edit = Add({"/src", target, c.type, c.interval});
    const bool added = *c.refusal == 0;
    EXPECT_EQ(OkAndTrue(edit), added) << c.type << " " << c.interval;
    EXPECT_EQ(FailureText(edit), c.refusal) << c.type << " " << c.interval;
    EXPECT_EQ(items.size(), added ? 1u : 0u);
  }
}

TEST_F(BackupListEditTest, AddAsksWhenTheTargetIsMissing) {
  const BackupItemFields f{"/src", tmp / "missing", "Manual", "1:00:00"};
  answer = false;
  EXPECT_FALSE(OkAndTrue(Add(f)));
  EXPECT_EQ(items.size(), 1u);
  answer = true;
  EXPECT_TRUE(OkAndTrue(Add(f)));
  EXPECT_EQ(items.size(), 2u);
  EXPECT_EQ(questions,
            (std::vector<std::string>(2, "Target folder doesn't exist,\rContinue anyway?")));
}

// An item that waits for its target expects it to be missing: nothing to ask.
TEST_F(BackupListEditTest, AnItemWaitingForItsTargetIsAddedWithoutTheQuestion) {
  BackupItemFields f{"/src", tmp / "missing", "Manual", "1:00:00"};
  f.startWhenTargetArrives = true;
  EXPECT_TRUE(OkAndTrue(Add(f)));
  EXPECT_EQ(items.size(), 2u);
  EXPECT_TRUE(questions.empty());
}

TEST_F(BackupListEditTest, EmptySourceDoesNothingSilently) {
  const BackupItemFields f{"", target, "Manual", "nonsense"};
  EXPECT_EQ(FailureText(Add(f)), "");
  selected = 0;
  auto edit = ModifyBackupItem(f, items, selected);
  EXPECT_FALSE(OkAndTrue(edit));
  EXPECT_EQ(FailureText(edit), "");
  EXPECT_EQ(items.size(), 1u);
}

TEST_F(BackupListEditTest, FolderNamesTheRowCannotCarryAreRefused) {
  const std::string unstorable =
      "A folder name cannot contain \"||\" or a line break, nor begin or end with \"|\".";
  for (const BackupItemFields& f :
       {BackupItemFields{"/a||b", target, "Manual", "1:00:00"},
        BackupItemFields{"/src", target + "/x||", "Manual", "1:00:00"},
        BackupItemFields{"/line\nbreak", target, "Manual", "1:00:00"},
        // A "|" at an edge joins the separator: "tgt|" would be read back as "tgt".
        BackupItemFields{"/src", target + "|", "Manual", "1:00:00"},
        BackupItemFields{"/src|", target, "Manual", "1:00:00"},
        BackupItemFields{"|/src", target, "Manual", "1:00:00"},
        BackupItemFields{"/src", "|" + target, "Manual", "1:00:00"}}) {
    EXPECT_EQ(FailureText(Add(f)), unstorable);
    EXPECT_EQ(FailureText(ModifyBackupItem(f, items, 0)), unstorable);
  }
  EXPECT_EQ(RowsOf(items), Rows{"first||t||Manual||1:00:00||stamp||"});
  EXPECT_TRUE(questions.empty());
#ifdef _WIN32
  GTEST_SKIP() << "Windows takes no \"|\" in a file name";
#endif
  // A single "|" inside a name reads back whole.
  const std::string bar = tmp.MakeDir("a|b");
  EXPECT_TRUE(OkAndTrue(Add({"/s|t", bar, "Manual", "1:00:00"})));
  EXPECT_EQ(FieldsOfRow(items, 1), (BackupItemFields{"/s|t", bar, "Manual", "1:00:00"}));
}

// A row must read back whole from the settings file, stamp included: Source, Target, Type and
// Interval may hold 1973 characters together, counted as characters, not bytes; an item
// started when its target arrives gives 21 of them to its column, and the refusal says so.
TEST_F(BackupListEditTest, RowsThatWouldNotReadBackWholeAreRefused) {
  for (const bool whenTargetArrives : {false, true}) {
    SCOPED_TRACE(whenTargetArrives ? "started when the target arrives" : "plain item");
    const std::size_t total = whenTargetArrives ? 1952 : 1973;
    items = ItemsOfRows({"first||t||Manual||1:00:00||stamp||"});
    const std::size_t room = total - target.size() - std::string("Manual1:00:00").size();
    const std::string root = Abs("/");
    std::string fits = root;
    while (fits.size() < root.size() + 2 * (room - root.size()))
      fits += "\u00E9";  // two bytes, one character
    BackupItemFields longest{fits, target, "Manual", "1:00:00"};
    longest.startWhenTargetArrives = whenTargetArrives;
    BackupItemFields tooLong = longest;
    tooLong.source += "x";

    const std::string refusal =
        "This backup item is too long to be stored: Source, Target, Type and Interval may hold "
        "at most " +
        std::to_string(total) + " characters together.";
    EXPECT_EQ(FailureText(Add(tooLong)), refusal);
    EXPECT_EQ(FailureText(ModifyBackupItem(tooLong, items, 0)), refusal);
    EXPECT_EQ(RowsOf(items), Rows{"first||t||Manual||1:00:00||stamp||"});

    ASSERT_TRUE(OkAndTrue(Add(longest)));
    ASSERT_TRUE(OkAndTrue(ModifyBackupItem(longest, items, 0)));
    for (int row : {0, 1}) {
      EXPECT_TRUE(StampLastBackup(items, row, std::string(kLastBackupRoom, '9')).ok());
      EXPECT_TRUE(ReadsBackWhole(FormatBackupRow(items[static_cast<std::size_t>(row)])));
    }
  }
}

// A row beyond the loaded list's cap would be lost at the next start.
TEST_F(BackupListEditTest, AddPastTheCapIsRefused) {
  items.assign(kMaxListRows - 1, ParseBackupRow("r||t||Manual||0:0:0||||"));
  const BackupItemFields f{"/src", target, "Manual", "0:0:0"};
  EXPECT_TRUE(OkAndTrue(Add(f)));
  EXPECT_EQ(FailureText(Add(f)), "The backup list is full: it cannot hold more than 100000 items.");
  EXPECT_EQ(items.size(), static_cast<std::size_t>(kMaxListRows));
}

// A row that cannot take its stamp and still read back whole is left as it stands.
TEST(StampLastBackupTest, KeepsARowThatWouldNotReadBackWhole) {
  const std::string head(2047 - 13, 's');
  const Rows before = {head + "||t||M||i||||", head.substr(1) + "||t||M||i||",
                       std::string(3000, 'x')};
  ASSERT_EQ(before[0].size(), 2047u);
  Items items = ItemsOfRows(before);
  EXPECT_EQ(FailureText(StampLastBackup(items, 0, "1")),
            "the item's row would be too long to read back whole");
  EXPECT_TRUE(StampLastBackup(items, 1, "").ok());  // the separator it gains still fits
  // No Last Backup column, and too long as it is.
  EXPECT_FALSE(StampLastBackup(items, 2, "").ok());
  EXPECT_FALSE(StampLastBackup(items, 3, "").ok());
  EXPECT_EQ(FailureText(StampLastBackup(items, 9, "")), "no backup item in row 9");
  EXPECT_EQ(RowsOf(items), (Rows{before[0], before[1] + "||", before[2]}));
  EXPECT_FALSE(BackupItemRunnable(ParseBackupRow(before[0]), "1"));
  EXPECT_TRUE(BackupItemRunnable(ParseBackupRow(before[0]), ""));
}

TEST_F(BackupListEditTest, ModifyKeepsLastBackupAndChecksOnlyTheIntervalSyntax) {
  auto edit =
      ModifyBackupItem({Abs("/new"), tmp / "missing", "Time of the Day", "18:00:00"}, items, 0);
  EXPECT_TRUE(OkAndTrue(edit));
  EXPECT_EQ(FormatBackupRow(items[0]),
            Abs("/new") + "||" + tmp / "missing" + "||Time of the Day||18:00:00||stamp||");

  edit = ModifyBackupItem({"/new", "/t", "Manual", "24"}, items, 0);
  EXPECT_EQ(FailureText(edit),
            "Invalid interval setting.\rType the time as h:mm:ss, for example 13:55:00.");
  EXPECT_EQ(CountColumns(RowsOf(items), 0), 5);
  EXPECT_FALSE(OkAndTrue(ModifyBackupItem({"/new", "/t", "Manual", "1:0:0"}, items, -1)));

  items = ItemsOfRows({"short||row"});  // a row without Last Backup keeps an empty one
  EXPECT_TRUE(OkAndTrue(ModifyBackupItem({Abs("/s"), Abs("/t"), "Manual", "1:0:0"}, items, 0)));
  EXPECT_EQ(FormatBackupRow(items[0]), Abs("/s") + "||" + Abs("/t") + "||Manual||1:0:0||||");
}

TEST_F(BackupListEditTest, RemoveResetsTheFieldsInEveryCase) {
  const BackupItemFields reset{"", "", "Defined Interval", "168:00:00"};
  EXPECT_EQ(RemoveBackupItem(items, selected), reset);
  EXPECT_EQ(items.size(), 1u);
  selected = 0;
  EXPECT_EQ(RemoveBackupItem(items, selected), reset);
  EXPECT_TRUE(items.empty());
  EXPECT_EQ(selected, -1);
}

TEST_F(BackupListEditTest, SelectingARowFillsTheFourFields) {
  EXPECT_EQ(FieldsOfRow(items, 0), (BackupItemFields{"first", "t", "Manual", "1:00:00"}));
  EXPECT_EQ(FieldsOfRow(items, 5), (BackupItemFields{"", "", "", ""}));
}

TEST(FindBackupRowTest, TheFirstOfTwoEqualPairs) {
  const Items items = ItemsOfRows(
      {"/a||/b||Manual||1:0:0||x||", "/s||/t||Manual||1:0:0||y||", "/s||/t||Manual||1:0:0||z||"});
  EXPECT_EQ(FindBackupRow(items, "/s", "/t"), 1);
  EXPECT_EQ(FindBackupRow(items, "/S", "/t"), -1);  // letter case counts
}

}  // namespace
}  // namespace vw
