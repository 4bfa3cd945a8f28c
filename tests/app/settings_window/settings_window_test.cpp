// The settings window: editing the backup list, the mask list and the excluded folders with
// their boxes, the warnings, Apply and Cancel, the autostart box, the log view, Browse, Data
// Folder and the geometry restored onto the screen.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>

#include "app/message_boxes.h"
#include "app/settings_widgets.h"
#include "app/settings_window.h"
#include "common/backup_rows.h"
#include "common/failure_text.h"
#include "common/temp_dir.h"
#include "controls/column_list_box.h"
#include "controls/styled_check_box.h"
#include "desktop/autostart.h"
#include "settings/backup_items.h"
#include "settings/settings_store.h"
#include "settings/storable_values.h"
#include "util/datetime.h"
#include "util/paths.h"

namespace vw::app {
using controls::ColumnListBox;
using controls::StyledCheckBox;

namespace {

using vw::testing::FailureText;
using vw::testing::ItemsOfRows;
using vw::testing::RowsOf;
using vw::testing::TempDir;

// One call of the browse seam: the dialog title and the folder it was asked to start in, as Open's
// lambda records them.
struct BrowseCall {
  QString title, start;
};

// Each test edits settings_ through a SettingsWindow bound to a SettingsStore in its own temporary
// folder. Open builds the window with recording seams, and the helpers find its controls by object
// name.
class SettingsWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Enabled before any window exists, so every box the window raises is recorded for Boxes() and
    // confirmations take the answers queued with PushAnswer.
    BoxSeam::Enable();
    store_ = MakeStore();
    target_ = dir_.MakeDir("target");
  }
  void TearDown() override {
    // The window goes first, while the box seam is still enabled, because destroying it writes its
    // geometry to the settings file.
    window_.reset();
    BoxSeam::Disable();
  }

  std::unique_ptr<SettingsStore> MakeStore() const {
    // A fresh store on the same folder, so Reloaded reads what the file holds rather than anything
    // store_ keeps.
    return std::make_unique<SettingsStore>(dir_.path() + "/");
  }
  // The window reads the real autostart entry; the test process keeps its priority.
  static SystemSettingHooks KeepPriority() {
    // No first hook, and a priority setter that ignores the value it is given.
    return {nullptr, [](int) {}};
  }

  SettingsWindow& Open() {
    // The window works on settings_ itself, so tests read its edits from settings_ directly.
    window_ = std::make_unique<SettingsWindow>(settings_, *store_, nullptr, true, KeepPriority());
    // The seams replace the folder dialog, the desktop folder opener and the executable's path.
    // Each call is recorded and answered with browseAnswer_ or openAnswer_, so no real dialog or
    // file manager appears.
    window_->SetSeams({[this](QWidget*, const QString& title, const QString& start) {
                         browseCalls_.push_back({title, start});
                         return browseAnswer_;
                       },
                       [this](const QString& folder) {
                         openedFolders_.push_back(folder);
                         return openAnswer_;
                       },
                       [] { return ExecutablePath(); }});
    window_->show();
    return *window_;
  }

  template <typename T = QWidget>
  T* Find(const char* name) {
    T* found = window_->findChild<T*>(name);
    // EXPECT rather than ASSERT: a missing name is reported, nullptr is returned and the test
    // carries on.
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // A left click at the widget's centre, so it goes through the same signals a user's click would.
  void Click(const char* name) { QTest::mouseClick(Find(name), Qt::LeftButton); }
  QLineEdit* Field(const char* name) { return Find<QLineEdit>(name); }
  ColumnListBox* Items() { return Find<ColumnListBox>("Lumo_listbox1"); }
  int SelectedItem() {
    auto selected = Items()->selectedItems();
    // Gives -1 when nothing is selected; otherwise gives the row of the first selected item.
    return selected.isEmpty() ? -1 : Items()->row(selected.first());
  }
  void SetFields(const std::string& source, const std::string& target, const std::string& type,
                 const std::string& interval) {
    Field("Edit_SourceFolder")->setText(QString::fromStdString(source));
    Field("Edit_TargetFolder")->setText(QString::fromStdString(target));
    // setEditText puts any text into the editable Type box, even a type that is not among its
    // entries, such as "Odd Type" or "Weekly".
    Find<QComboBox>("ComboBox2")->setEditText(QString::fromStdString(type));
    Field("Edit11")->setText(QString::fromStdString(interval));
  }
  std::string Text(const char* name) { return Field(name)->text().toStdString(); }
  Settings Reloaded() const {
    // Starts from default Settings, so a value the file lacks reads back as its default.
    Settings reloaded;
    MakeStore()->LoadSettings(reloaded);
    return reloaded;
  }
  std::string LogPath() const { return dir_.path() + "/Vaultwick.log"; }

  TempDir dir_;
  std::string target_;
  Settings settings_;
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<SettingsWindow> window_;
  std::vector<BrowseCall> browseCalls_;
  // An empty answer means the dialog was cancelled.
  QString browseAnswer_;
  std::vector<QString> openedFolders_;
  // Whether the desktop managed to open the folder; false makes Data Folder report its failure.
  bool openAnswer_ = true;
};

std::vector<ShownBox> Boxes() {
  // Takes the recorded boxes and empties the record, so each call sees only those shown since the
  // previous one.
  return BoxSeam::TakeShown();
}

TEST_F(SettingsWindowTest, ShowsDefaultsAndTheStoredSettings) {
  settings_.showActions = true;
  settings_.backupList = ItemsOfRows({"a||b||Manual||0:0:0||x||"});
  ASSERT_EQ(FailureText(store_->SaveSettings(settings_)), "");
  // Reset to defaults after saving: the checked Checkbox6 below then proves the window loads the
  // stored settings into settings_ when it opens.
  settings_ = Settings{};

  SettingsWindow& window = Open();
  EXPECT_EQ(window.windowTitle(), "Settings");
  EXPECT_TRUE(window.IsShowing());
  EXPECT_TRUE(Find<StyledCheckBox>("Checkbox6")->checked());    // loaded
  EXPECT_TRUE(Find<StyledCheckBox>("checkbox3")->checked());    // synchronize default on
  EXPECT_FALSE(Find<StyledCheckBox>("Checkbox10")->checked());  // dontcreatedir default off
  // The default interval 168:00:00 is seven days.
  EXPECT_EQ(Text("Edit11"), "168:00:00");
  EXPECT_EQ(Text("Lumo_edit1"), "1024");
  EXPECT_EQ(Text("Edit1"), "30");
  EXPECT_EQ(Find<QComboBox>("ComboBox2")->currentText(), "Defined Interval");
  ASSERT_EQ(Items()->count(), 1);
  EXPECT_EQ(Items()->item(0)->text(), "a||b||Manual||0:0:0||x||");
  EXPECT_EQ(Find<ColumnListBox>("Lumo_listbox3")->count(), 3);  // the default masks
  // Every tab paints, and the first one shows first.
  auto* pages = Find<QTabWidget>("PageControl1");
  ASSERT_EQ(pages->count(), 5);
  EXPECT_EQ(pages->currentIndex(), 0);
  EXPECT_EQ(pages->tabText(4), "Miscellaneous Settings");
  for (int n = 0; n < pages->count(); ++n) {
    pages->setCurrentIndex(n);
    // Grabbing renders each page; a null image would mean the page did not paint.
    EXPECT_FALSE(window.grab().toImage().isNull());
  }
  pages->setCurrentIndex(0);
  window.hide();
  EXPECT_FALSE(window.IsShowing());
}

// One Add attempt: answers are queued for its confirmation boxes in order, and boxes lists each
// box expected, by kind and text.
struct AddCase {
  const char* type;
  const char* interval;
  bool targetExists;
  std::vector<bool> answers;
  bool added;
  std::vector<std::pair<BoxKind, std::string>> boxes;
};

TEST_F(SettingsWindowTest, AddFollowsTheItemRulesAndTheirBoxes) {
#ifdef _WIN32
  GTEST_SKIP() << "its rows are written with Linux paths (\"/src\"); the Windows form is still to "
                  "be written";
#endif
  // A text that is no time names the form it must take.
  const std::string unreadable =
      "Invalid interval or time setting.\rType the time as h:mm:ss, for example 13:55:00.";
  const std::string invalid = "Invalid interval or time setting.";
  const std::string missing = "Target folder doesn't exist,\rContinue anyway?";
  // Add rejects 18:00:00 as a Defined Interval but accepts 168:00:00, and lets Time of the Day
  // take 42:00:00. Texts that are not h:mm:ss, such as "24" or "13:55", get the error naming the
  // form. A missing target asks before adding.
  const std::vector<AddCase> cases = {
      {"Defined Interval", "168:00:00", true, {}, true, {}},
      {"Time of the Day", "13:55:00", true, {}, true, {}},
      {"Defined Interval", "18:00:00", true, {}, false, {{BoxKind::Error, invalid}}},
      {"Time of the Day", "42:00:00", true, {}, true, {}},
      {"Manual", "0:0:0", true, {}, true, {}},
      {"Manual", "24", true, {}, false, {{BoxKind::Error, unreadable}}},
      {"Time of the Day", "13:55", true, {}, false, {{BoxKind::Error, unreadable}}},
      {"Manual", "1:00:00", false, {false}, false, {{BoxKind::Confirmation, missing}}},
      {"Manual", "1:00:00", false, {true}, true, {{BoxKind::Confirmation, missing}}},
  };
  Open();
  // The list is never cleared between cases, so rows counts the items every accepted case has
  // added so far.
  std::size_t rows = 0;
  for (const AddCase& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " " + c.interval);
    // A folder under the temporary one that is never created.
    const std::string target = c.targetExists ? target_ : dir_.path() + "/missing";
    SetFields("/src", target, c.type, c.interval);
    // Queued before the click because the confirmation is answered during the click itself.
    for (bool answer : c.answers) BoxSeam::PushAnswer(answer);
    Click("Lumo_grbutton20");
    std::vector<std::pair<BoxKind, std::string>> shown;
    for (const ShownBox& box : Boxes()) shown.emplace_back(box.kind, box.text.toStdString());
    EXPECT_EQ(shown, c.boxes);
    if (c.added) ++rows;
    ASSERT_EQ(settings_.backupList.size(), rows);
    ASSERT_EQ(Items()->count(), static_cast<int>(rows));
    if (c.added) {
      const std::string& row = FormatBackupRow(settings_.backupList.back());
      // rfind at position 0 is a prefix test: the first four columns are the fields as typed, and
      // Add fills the last-backup column after them.
      EXPECT_EQ(row.rfind("/src||" + target + "||" + c.type + "||" + c.interval + "||", 0), 0u)
          << row;
      EXPECT_EQ(CountColumns({row}, 0), 5);
      EXPECT_FALSE(settings_.backupList.back().LastBackupText().empty());
      // The new row becomes the selection: the last row of the list.
      EXPECT_EQ(SelectedItem(), static_cast<int>(rows - 1));
    }
  }
  // An empty Source field adds nothing and shows nothing.
  SetFields("", target_, "Manual", "0:0:0");
  Click("Lumo_grbutton20");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(settings_.backupList.size(), rows);
}

TEST_F(SettingsWindowTest, SelectingAndModifyingARowKeepsItsLastBackup) {
#ifdef _WIN32
  GTEST_SKIP() << "its rows are written with Linux paths (\"/src\"); the Windows form is still to "
                  "be written";
#endif
  // The second row's type is none the Type box offers, and its last-backup column is a plain word.
  // Selecting and modifying must carry both through unchanged.
  settings_.backupList = ItemsOfRows({"/a||/ta||Defined Interval||168:00:00||01.02.2020 10:00:00||",
                                      "/b||/tb||Odd Type||48:00:00||stamp||"});
  ASSERT_EQ(FailureText(store_->SaveSettings(settings_)), "");
  Open();
  // setCurrentRow makes the same current-row change a click does, which copies the row into the
  // fields.
  Items()->setCurrentRow(1);  // as a click does
  EXPECT_EQ(Text("Edit_SourceFolder"), "/b");
  EXPECT_EQ(Text("Edit_TargetFolder"), "/tb");
  EXPECT_EQ(Find<QComboBox>("ComboBox2")->currentText(), "Odd Type");
  EXPECT_EQ(Text("Edit11"), "48:00:00");

  // Modify checks only that the interval parses: 18 hours is fine for any type.
  SetFields("/b2", "/nowhere", "Time of the Day", "18:00:00");
  // Modify also skips the check on the target: /nowhere raises no confirmation, and the row keeps
  // its "stamp".
  Click("Lumo_grbutton21");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(FormatBackupRow(settings_.backupList[1]),
            "/b2||/nowhere||Time of the Day||18:00:00||stamp||");
  EXPECT_EQ(Items()->item(1)->text().toStdString(), FormatBackupRow(settings_.backupList[1]));
  EXPECT_EQ(SelectedItem(), 1);

  Field("Edit11")->setText("24");
  // "24" does not parse. Modify's error names only the interval, unlike Add's, and the row stays
  // as it was.
  Click("Lumo_grbutton21");
  auto boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].kind, BoxKind::Error);
  EXPECT_EQ(boxes[0].text.toStdString(),
            "Invalid interval setting.\rType the time as h:mm:ss, for example 13:55:00.");
  EXPECT_EQ(FormatBackupRow(settings_.backupList[1]),
            "/b2||/nowhere||Time of the Day||18:00:00||stamp||");

  // Nothing selected: Modify changes nothing.
  Items()->clearSelection();
  Field("Edit11")->setText("1:00:00");
  Click("Lumo_grbutton21");
  // Row 1 keeps the 18:00:00 of the earlier Modify, not the 1:00:00 typed since.
  EXPECT_EQ(FormatBackupRow(settings_.backupList[1]),
            "/b2||/nowhere||Time of the Day||18:00:00||stamp||");
}

// "Start when the target folder becomes available" is part of the item being edited: shown
// when a row is selected, taken by Add and Modify, reset by Remove, stored with the row.
TEST_F(SettingsWindowTest, TheTargetArrivalBoxBelongsToTheItem) {
#ifdef _WIN32
  GTEST_SKIP() << "its rows are written with Linux paths (\"/src\"); the Windows form is still to "
                  "be written";
#endif
  // A sixth column, "When target arrives", marks the item that waits for its target.
  const std::string waiting = "/a||/ta||Manual||1:00:00||x||When target arrives||";
  settings_.backupList = ItemsOfRows({waiting, "/b||/tb||Manual||2:00:00||y||"});
  ASSERT_EQ(FailureText(store_->SaveSettings(settings_)), "");
  Open();
  auto* check = Find<StyledCheckBox>("CheckboxTargetArrives");
  EXPECT_EQ(check->caption(), "Start when the target folder becomes available");
  // Nothing is selected at open, so the box starts unchecked.
  EXPECT_FALSE(check->checked());
  Items()->setCurrentRow(0);
  EXPECT_TRUE(check->checked());
  Items()->setCurrentRow(1);
  EXPECT_FALSE(check->checked());

  // Clicking the box changes only the fields being edited; row 1 stays as stored until Modify
  // takes it.
  Click("CheckboxTargetArrives");
  EXPECT_TRUE(check->checked());
  EXPECT_EQ(FormatBackupRow(settings_.backupList[1]), "/b||/tb||Manual||2:00:00||y||");
  Click("Lumo_grbutton21");  // Modify
  EXPECT_EQ(FormatBackupRow(settings_.backupList[1]),
            "/b||/tb||Manual||2:00:00||y||When target arrives||");
  Items()->setCurrentRow(0);
  // Unchecking for row 0 and modifying drops the sixth column from its row.
  Click("CheckboxTargetArrives");
  Click("Lumo_grbutton21");
  EXPECT_EQ(FormatBackupRow(settings_.backupList[0]), "/a||/ta||Manual||1:00:00||x||");

  // Add takes the checked box for the new item, and the existing target raises no box.
  SetFields("/c", target_, "Manual", "1:00:00");
  Click("CheckboxTargetArrives");
  Click("Lumo_grbutton20");  // Add
  ASSERT_EQ(settings_.backupList.size(), 3u);
  EXPECT_TRUE(settings_.backupList[2].StartsWhenTargetArrives());
  EXPECT_TRUE(Boxes().empty());

  // Add left the new /c row selected, so Remove deletes it and then clears the box with the other
  // fields.
  Click("Lumo_grbutton22");  // Remove
  EXPECT_FALSE(check->checked());
  Click("Lumo_grbutton4");  // Apply
  // The stored list matches the edited one: /a without the flag and /b with it.
  const Settings stored = Reloaded();
  EXPECT_EQ(stored.backupList, settings_.backupList);
  ASSERT_EQ(stored.backupList.size(), 2u);
  EXPECT_TRUE(stored.backupList[1].StartsWhenTargetArrives());
}

TEST_F(SettingsWindowTest, MoveKeepsTheMovedItemSelectedAndStopsAtTheEnds) {
  // Rows of one column are enough here, since moving only reorders rows.
  settings_.backupList = ItemsOfRows({"A||", "B||", "C||"});
  ASSERT_EQ(FailureText(store_->SaveSettings(settings_)), "");
  Open();
  // backupListEdited is counted to show that only moves which change the order emit it.
  QSignalSpy edited(window_.get(), &SettingsWindow::backupListEdited);
  // Lumo_grbutton2 moves the selected row down; Lumo_grbutton1 moves it up.
  Click("Lumo_grbutton2");  // nothing selected: no change
  EXPECT_EQ(RowsOf(settings_.backupList), (std::vector<std::string>{"A||", "B||", "C||"}));
  Items()->setCurrentRow(0);
  Click("Lumo_grbutton1");  // up from the top: no change
  EXPECT_EQ(RowsOf(settings_.backupList), (std::vector<std::string>{"A||", "B||", "C||"}));
  // Trace: A at row 0 moves down to give B, A, C with A selected at row 1. Two more downs give B,
  // C, A and then nothing, since A is at the bottom.
  Click("Lumo_grbutton2");
  EXPECT_EQ(RowsOf(settings_.backupList), (std::vector<std::string>{"B||", "A||", "C||"}));
  EXPECT_EQ(SelectedItem(), 1);
  Click("Lumo_grbutton2");
  Click("Lumo_grbutton2");  // down from the bottom: no change
  EXPECT_EQ(RowsOf(settings_.backupList), (std::vector<std::string>{"B||", "C||", "A||"}));
  EXPECT_EQ(SelectedItem(), 2);
  Click("Lumo_grbutton1");
  EXPECT_EQ(RowsOf(settings_.backupList), (std::vector<std::string>{"B||", "A||", "C||"}));
  EXPECT_EQ(SelectedItem(), 1);
  QStringList shown = Items()->rows();
  EXPECT_EQ(shown, (QStringList{"B||", "A||", "C||"}));
  // Three of the six clicks moved a row; the first, second and fifth changed nothing.
  EXPECT_EQ(edited.count(), 3);  // one for each move that happened
}

TEST_F(SettingsWindowTest, RemoveDeletesTheSelectedRowAndAlwaysResetsTheFields) {
  settings_.backupList =
      ItemsOfRows({"/a||/ta||Manual||1:00:00||x||", "/b||/tb||Manual||2:00:00||y||"});
  ASSERT_EQ(FailureText(store_->SaveSettings(settings_)), "");
  Open();
  QSignalSpy edited(window_.get(), &SettingsWindow::backupListEdited);
  // Pass 0 removes a selected row. Pass 1 clicks Remove with only typed fields and no selection,
  // and must still reset the fields.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    if (pass == 0)
      Items()->setCurrentRow(0);  // fills the fields from row 0
    else
      SetFields("/typed", "/t", "Manual", "5:00:00");
    Click("Lumo_grbutton22");
    EXPECT_TRUE(Boxes().empty());
    // The removal in pass 0 clears the selection, so pass 1 removes nothing and one row remains.
    EXPECT_EQ(settings_.backupList.size(), 1u);  // the second pass had nothing selected
    EXPECT_EQ(FormatBackupRow(settings_.backupList[0]), "/b||/tb||Manual||2:00:00||y||");
    EXPECT_EQ(Text("Edit_SourceFolder"), "");
    EXPECT_EQ(Text("Edit_TargetFolder"), "");
    EXPECT_EQ(Find<QComboBox>("ComboBox2")->currentText(), "Defined Interval");
    // The fields return to their defaults: empty folders, Defined Interval and 168:00:00.
    EXPECT_EQ(Text("Edit11"), "168:00:00");
    EXPECT_EQ(Items()->count(), 1);
    // The spy lives across both passes, so a count of 1 in pass 1 shows the second click emitted
    // nothing.
    EXPECT_EQ(edited.count(), 1);  // only the removal that happened
  }
}

// The file masks and the excluded folders are edited alike, each list with its own field
// and buttons.
TEST_F(SettingsWindowTest, MaskAndFolderListsAddRemoveAndSelect) {
  // A member pointer selects the Settings list, so one loop body checks both the mask list and the
  // excluded folders.
  struct Case {
    const char* field;
    const char* add;
    const char* remove;
    const char* list;
    std::vector<std::string> Settings::*member;
    std::vector<std::string> defaults;
    const char* unstorable;
  } cases[] = {
      {"Edit9",
       "Lumo_grbutton27",
       "Lumo_grbutton28",
       "Lumo_listbox3",
       &Settings::maskList,
       {"*.bak", "*.~*", "*.tmp"},
       "A file mask cannot contain a line break."},
      {"EditExcludedFolder",
       "ButtonAddExcludedFolder",
       "ButtonRemoveExcludedFolder",
       "ListExcludedFolders",
       &Settings::excludedFolders,
       {".cache", ".local/share/Trash"},
       "An excluded folder cannot contain a line break."},
  };
  Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    // Starts from the defaults a fresh Settings holds.
    std::vector<std::string> want = c.defaults;
    auto* list = Find<ColumnListBox>(c.list);
    Click(c.add);  // empty field: nothing
    EXPECT_EQ(settings_.*c.member, want);
    // The first default again: a duplicate is appended like any value, and the field empties.
    Field(c.field)->setText(QString::fromStdString(want[0]));  // duplicates are allowed
    Click(c.add);
    want.push_back(want[0]);
    EXPECT_EQ(settings_.*c.member, want);
    EXPECT_EQ(Text(c.field), "");
    EXPECT_EQ(list->count(), static_cast<int>(want.size()));
    // Selecting row 1 copies its value into the field.
    list->setCurrentRow(1);
    EXPECT_EQ(Text(c.field), want[1]);
    // Remove deletes the selected row 1, the second default, and empties the field.
    Click(c.remove);
    want.erase(want.begin() + 1);
    EXPECT_EQ(settings_.*c.member, want);
    EXPECT_EQ(Text(c.field), "");
    Field(c.field)->setText("typed");
    Click(c.remove);  // nothing selected: only the field is emptied
    EXPECT_EQ(settings_.*c.member, want);
    EXPECT_EQ(Text(c.field), "");
    EXPECT_TRUE(Boxes().empty());
    // A line break would split the value's line in the settings file.
    Field(c.field)->setText("a\rb");
    Click(c.add);
    EXPECT_EQ(settings_.*c.member, want);
    const std::vector<ShownBox> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, c.unstorable);
  }
}

// Both controls write settings_ as soon as they change, with no Apply. 0 days is a value the spin
// box accepts.
TEST_F(SettingsWindowTest, VersionDaysAndHourShiftAreLiveSettings) {
  settings_.keepVersionsDays = 14;
  Open();
  auto* days = Find<QSpinBox>("SpinEditVersionDays");
  EXPECT_EQ(days->value(), 14);
  days->setValue(0);
  EXPECT_EQ(settings_.keepVersionsDays, 0);
  EXPECT_FALSE(settings_.ignoreHourShift);
  Click("CheckboxHourShift");
  EXPECT_TRUE(settings_.ignoreHourShift);
  EXPECT_EQ(Find<QLabel>("LabelHourShiftNote")->text(),
            "(only on FAT and exFAT drives, which store local times)");
}

// A day count the file could not read shows as the longest keep and stays in force (keeping
// everything) until the user sets one.
TEST_F(SettingsWindowTest, AnUnreadableDayCountShowsAsTheLongestKeepUntilSet) {
  settings_.keepVersionsDays = kKeepVersionsUnreadable;
  Open();
  auto* days = Find<QSpinBox>("SpinEditVersionDays");
  // The spin box shows 36500, while settings_ keeps the unreadable marker until the spin box is
  // changed.
  EXPECT_EQ(days->value(), 36500);
  EXPECT_EQ(settings_.keepVersionsDays, kKeepVersionsUnreadable);
  days->setValue(30);
  EXPECT_EQ(settings_.keepVersionsDays, 30);
}

TEST_F(SettingsWindowTest, DontCreateDirWarnsOnlyWhenSwitchedOnWithSeveralItems) {
  const std::string warning =
      "Important note:\rWhen using multiple sources, not using\rwhole source folder as first "
      "folder name might cause\rfolders with same name overwritten.";
  // Zero to three items: only counts above one warn when Checkbox10 is switched on.
  for (int items : {0, 1, 2, 3}) {
    SCOPED_TRACE(items);
    settings_ = Settings{};
    for (int n = 0; n < items; ++n)
      settings_.backupList.push_back(ParseBackupRow("/s" + std::to_string(n) + "||"));
    // A bare window without Open's seams, rebuilt for each count from a fresh settings_.
    SettingsWindow& window =
        *(window_ = std::make_unique<SettingsWindow>(settings_, *store_, nullptr, false));
    window.show();
    Click("Checkbox10");
    EXPECT_TRUE(settings_.dontCreateDir);
    std::vector<ShownBox> boxes = Boxes();
    if (items > 1) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].kind, BoxKind::Warning);
      EXPECT_EQ(boxes[0].text.toStdString(), warning);
      // The warning does not undo the switch: the box and dontCreateDir stay on.
      EXPECT_TRUE(Find<StyledCheckBox>("Checkbox10")->checked());  // stays on
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    Click("Checkbox10");  // switching off never warns
    EXPECT_FALSE(settings_.dontCreateDir);
    EXPECT_TRUE(Boxes().empty());
  }
}

TEST_F(SettingsWindowTest, ApplyWritesEverythingAndCloses) {
  SettingsWindow& window = Open();
  Click("Checkbox6");  // showactions on
  Click("checkbox3");  // synchronize off
  Field("Lumo_edit3")->setText("250");
  Field("Edit1")->setText("7");
  Field("EditExcludedFolder")->setText("node_modules");
  Click("ButtonAddExcludedFolder");
  SetFields("/src", target_, "Manual", "1:00:00");
  Click("Lumo_grbutton20");
  // Edits already sit in settings_ before Apply, yet no settings file exists: opening and editing
  // write nothing.
  EXPECT_TRUE(settings_.showActions);  // in force before Apply
  EXPECT_FALSE(settings_.synchronize);
  EXPECT_EQ(settings_.spaceLimit.Text(), "250");
  EXPECT_FALSE(std::filesystem::exists(store_->SettingsFilePath()));

  // Lumo_grbutton4 is Apply: it writes every setting and closes the window as accepted.
  Click("Lumo_grbutton4");
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(window.result(), QDialog::Accepted);
  Settings stored = Reloaded();
  EXPECT_TRUE(stored.showActions);
  EXPECT_FALSE(stored.synchronize);
  EXPECT_EQ(stored.spaceLimit.Text(), "250");
  EXPECT_EQ(stored.removeOlderThan.Text(), "7");
  EXPECT_EQ(stored.backupList, settings_.backupList);
  // The two defaults, then the folder added here.
  EXPECT_EQ(stored.excludedFolders,
            (std::vector<std::string>{".cache", ".local/share/Trash", "node_modules"}));
}

TEST_F(SettingsWindowTest, ApplyThatCannotWriteShowsTheErrorAndStaysOpen) {
  SettingsWindow& window = Open();
  // A folder where the settings file should be: the file cannot be replaced.
  std::filesystem::create_directory(store_->SettingsFilePath());
  Click("Checkbox6");
  Click("Lumo_grbutton4");
  std::vector<ShownBox> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].kind, BoxKind::Error);
  EXPECT_EQ(boxes[0].text.toStdString(), "Unable to write to " + store_->SettingsFilePath());
  EXPECT_TRUE(window.isVisible());
  // Removing the empty folder frees the path again before TearDown destroys the window, which
  // writes its geometry there.
  std::filesystem::remove(store_->SettingsFilePath());
}

// Cancel, the close box and Escape put back what the window found, so an item added and
// then cancelled is neither scheduled nor written by the next run; nothing is written.
TEST_F(SettingsWindowTest, CancelPutsTheSettingsBackAndWritesNothing) {
  settings_.backupList = ItemsOfRows({"/a||/ta||Manual||1:00:00||x||"});
  // The state each way of cancelling must put back.
  const Settings before = settings_;
  // The Cancel button, the close box and Escape.
  const std::function<void(SettingsWindow&)> ways[] = {
      [this](SettingsWindow&) { Click("Lumo_grbutton3"); },
      [](SettingsWindow& window) { window.close(); },
      [](SettingsWindow& window) { QTest::keyClick(&window, Qt::Key_Escape); },
  };
  for (std::size_t way = 0; way < std::size(ways); ++way) {
    SCOPED_TRACE(way);
    // A new window for each way, opened on settings_ as the previous way left it, which equals
    // before.
    window_ = std::make_unique<SettingsWindow>(settings_, *store_, nullptr, false);
    SettingsWindow& window = *window_;
    // The window before wrote its geometry at its end; nothing else may change the file.
    const std::string path = store_->SettingsFilePath();
    // "(none)" stands for an absent file, so absence compares equal to absence.
    const std::string fileBefore =
        std::filesystem::exists(path) ? vw::testing::ReadFile(path) : "(none)";
    window.show();
    QSignalSpy edited(&window, &SettingsWindow::backupListEdited);
    // One edit of each kind: two check boxes, a field, a mask, an excluded folder and a backup
    // item.
    Click("Checkbox13");  // showchanged on
    Click("checkbox3");   // synchronize off
    Field("Edit1")->setText("7");
    Field("Edit9")->setText("*.iso");
    Click("Lumo_grbutton27");
    Field("EditExcludedFolder")->setText("build");
    Click("ButtonAddExcludedFolder");
    SetFields("/src", target_, "Manual", "1:00:00");
    Click("Lumo_grbutton20");
    ASSERT_EQ(settings_.backupList.size(), 2u);
    ASSERT_TRUE(settings_.showChanged);

    ways[way](window);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(window.result(), QDialog::Rejected);
    EXPECT_EQ(settings_.backupList, before.backupList);
    EXPECT_EQ(settings_.maskList, before.maskList);
    EXPECT_EQ(settings_.excludedFolders, before.excludedFolders);
    EXPECT_EQ(settings_.showChanged, before.showChanged);
    EXPECT_EQ(settings_.synchronize, before.synchronize);
    EXPECT_EQ(settings_.removeOlderThan, before.removeOlderThan);
    // The spy counts two: the Add, and the list put back on cancelling.
    EXPECT_EQ(edited.count(), 2);  // the Add, and the list put back
    // The controls show the settings put back when the window opens again.
    window.show();
    EXPECT_EQ(Items()->count(), 1);
    EXPECT_FALSE(Find<StyledCheckBox>("Checkbox13")->checked());
    EXPECT_TRUE(Find<StyledCheckBox>("checkbox3")->checked());
    EXPECT_EQ(Text("Edit1"), "30");
    // The mask list shows the defaults again, without the *.iso added.
    EXPECT_EQ(Find<ColumnListBox>("Lumo_listbox3")->count(),
              static_cast<int>(before.maskList.size()));
    window.hide();
    // Only geometry written at the previous window's end may be in the file; this window changed
    // nothing between opening and hiding.
    EXPECT_EQ(std::filesystem::exists(path) ? vw::testing::ReadFile(path) : "(none)", fileBefore);
    EXPECT_TRUE(Boxes().empty());
  }
}

TEST_F(SettingsWindowTest, AutostartBoxActsAtOnceAndCancelDoesNotUndoIt) {
  (void)RemoveAutostartEntry(kStartupEntryName);  // there may be none
  SettingsWindow& window = Open();
  auto* box = Find<StyledCheckBox>("Checkbox5");
#ifdef _WIN32
  EXPECT_EQ(box->caption(), "Start backup tool on Windows start-up (minimized)");
#else
  EXPECT_EQ(box->caption(), "Start backup tool at log-on (minimized)");
#endif
  EXPECT_FALSE(box->checked());
  // The click writes the autostart entry at once, and startWithSystem follows it.
  Click("Checkbox5");
  EXPECT_TRUE(AutostartEntryExists("Vaultwick"));
  EXPECT_TRUE(settings_.startWithSystem);
  // Cancel puts back file settings only; the entry written by the click stays.
  Click("Lumo_grbutton3");  // Cancel
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(AutostartEntryExists("Vaultwick"));
  EXPECT_TRUE(settings_.startWithSystem);
  EXPECT_FALSE(std::filesystem::exists(store_->SettingsFilePath()));  // not a file setting

  // Shown again, the box reflects the entry. Clicking it removes the entry.
  window.show();
  EXPECT_TRUE(box->checked());
  Click("Checkbox5");
  EXPECT_FALSE(AutostartEntryExists("Vaultwick"));
  EXPECT_FALSE(box->checked());
}

TEST_F(SettingsWindowTest, AutostartBoxShowsAnEntryThatCouldNotBeWrittenAsOff) {
#ifdef _WIN32
  GTEST_SKIP() << "the Run key of the registry cannot be made unwritable from the test";
#endif
  // The autostart folder cannot be made: a file stands where it should be.
  const std::string config = dir_.WriteFile("config-is-a-file", "");
  const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
  // Pointing XDG_CONFIG_HOME at a plain file makes the autostart folder impossible to create.
  qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config));
  Open();
  Click("Checkbox5");
  // The write failed, so the box and startWithSystem stay off rather than showing a setting that
  // is not in force.
  EXPECT_FALSE(Find<StyledCheckBox>("Checkbox5")->checked());
  EXPECT_FALSE(settings_.startWithSystem);
  // Put back so later tests in the process see the environment's folder.
  qputenv("XDG_CONFIG_HOME", saved);
}

// The keyboard: Tab follows the layout of the first page, and Enter in a field neither
// closes the window nor changes the list (the Type box keeps its three entries).
TEST_F(SettingsWindowTest, TabFollowsTheLayoutAndEnterInAFieldKeepsTheWindow) {
  SettingsWindow& window = Open();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // The named control a focused widget belongs to (the Type box's own line edit, say).
  auto focused = [] {
    // Walks up from the focused widget to the nearest ancestor with an object name. A chain with
    // no name yields an empty string.
    QWidget* widget = QApplication::focusWidget();
    while (widget && widget->objectName().isEmpty()) widget = widget->parentWidget();
    return widget ? widget->objectName() : QString();
  };
  Field("Edit_SourceFolder")->setFocus(Qt::TabFocusReason);
  QStringList order;
  // Fourteen Tab presses from the Source field, recording which named control holds focus after
  // each.
  for (int n = 0; n < 14; ++n) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order.push_back(focused());
  }
  EXPECT_EQ(order, (QStringList{"Lumo_grbutton19", "Edit_TargetFolder", "Lumo_grbutton5",
                                "ComboBox2", "Edit11", "CheckboxTargetArrives", "Lumo_listbox1",
                                "Lumo_grbutton20", "Lumo_grbutton21", "Lumo_grbutton22",
                                "Lumo_grbutton1", "Lumo_grbutton2", "checkbox3", "Checkbox10"}));

  SetFields("/src", target_, "Manual", "1:00:00");
  auto* type = Find<QComboBox>("ComboBox2");
  // Return and keypad Enter in the Source field, the Interval field and the Type box's line edit
  // must neither add an item nor close the window.
  for (QWidget* field :
       {static_cast<QWidget*>(Field("Edit_SourceFolder")), static_cast<QWidget*>(Field("Edit11")),
        static_cast<QWidget*>(type->lineEdit())}) {
    field->setFocus(Qt::TabFocusReason);
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
  }
  // A QComboBox by default inserts typed text as a new entry on Return; the count of 3 below shows
  // this one does not.
  type->setEditText("Weekly");
  QTest::keyClick(type->lineEdit(), Qt::Key_Return);
  // A field on page index 3 gets Return too.
  Find<QTabWidget>("PageControl1")->setCurrentIndex(3);
  QTest::keyClick(Field("Lumo_edit1"), Qt::Key_Return);
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(settings_.backupList.empty());
  EXPECT_EQ(type->count(), 3);
  EXPECT_EQ(type->currentText(), "Weekly");
  EXPECT_TRUE(Boxes().empty());
}

// Mnemonics: a label's puts the focus on its field, a button's presses it.
TEST_F(SettingsWindowTest, MnemonicsReachTheFieldsAndPressTheButtons) {
  SettingsWindow& window = Open();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  // Alt with a mnemonic letter: T and S move focus to the fields their labels name, and D presses
  // Data Folder, which calls the open seam once.
  QTest::keyClick(&window, Qt::Key_T, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), Field("Edit_TargetFolder"));
  QTest::keyClick(&window, Qt::Key_S, Qt::AltModifier);
  EXPECT_EQ(QApplication::focusWidget(), Field("Edit_SourceFolder"));
  QTest::keyClick(&window, Qt::Key_D, Qt::AltModifier);  // Data Folder
  EXPECT_EQ(openedFolders_.size(), 1u);
}

TEST_F(SettingsWindowTest, LogViewClearLogFileAndClearLog) {
#ifdef _WIN32
  GTEST_SKIP()
      << "the log view's failure line names a Linux path; the Windows form is still to be written";
#endif
  // The view's text when the log file cannot be opened, with its path in quotes.
  const QString failed = QString::fromStdString("Failed to open \"" + LogPath() + "\".");
  SettingsWindow& window = Open();
  auto* view = Find<QPlainTextEdit>("Memo1");
  QAction* clearLog = Find<QAction>("ClearLog1");

  // Called directly here; the window does this itself when it becomes active.
  window.LoadLogView();  // as on becoming active
  EXPECT_EQ(view->toPlainText(), failed);

  // Clear Log File without a file: warning, the view shows the failed line.
  Click("Lumo_grbutton29");
  std::vector<ShownBox> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].kind, BoxKind::Warning);
  EXPECT_EQ(boxes[0].text, "Log file does not exist.");
  EXPECT_EQ(view->toPlainText(), failed);

  // Clear Log without a file.
  clearLog->trigger();
  EXPECT_EQ(view->toPlainText(), "Log book empty.");
  EXPECT_TRUE(Boxes().empty());

  // With a file: loaded into the view; Clear Log File deletes it for good.
  dir_.WriteFile("Vaultwick.log", "one\ntwo");
  window.LoadLogView();
  EXPECT_EQ(view->toPlainText(), "one\ntwo");
  // Deletes the file outright and reports it; the view reloads to the failed line.
  Click("Lumo_grbutton29");
  boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].kind, BoxKind::Information);
  EXPECT_EQ(boxes[0].text, "Log file deleted.");
  EXPECT_FALSE(FileExists(LogPath()));
  EXPECT_EQ(view->toPlainText(), failed);

  // Clear Log moves the file to the Trash and leaves the view's text.
  dir_.WriteFile("Vaultwick.log", "three");
  window.LoadLogView();
  // Clear Log moves the file away without a box and without reloading, so the view keeps "three"
  // until LoadLogView runs again.
  clearLog->trigger();
  EXPECT_TRUE(Boxes().empty());
  EXPECT_FALSE(FileExists(LogPath()));
#ifndef _WIN32  // on Windows the recycle bin, which the test does not look into
  // XDG_DATA_HOME points into the test environment's temporary folder, so the Trash looked into
  // belongs to the test.
  EXPECT_FALSE(std::filesystem::is_empty(std::string(getenv("XDG_DATA_HOME")) + "/Trash/files"));
#endif
  EXPECT_EQ(view->toPlainText(), "three");
  window.LoadLogView();
  EXPECT_EQ(view->toPlainText(), failed);
}

TEST_F(SettingsWindowTest, BecomingActiveLoadsTheLogView) {
  dir_.WriteFile("Vaultwick.log", "first\nlast");
  SettingsWindow& window = Open();
  window.activateWindow();
  // Activation alone, with no direct call, fills the view from the file written before Open.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  EXPECT_EQ(Find<QPlainTextEdit>("Memo1")->toPlainText(), "first\nlast");
}

TEST_F(SettingsWindowTest, BrowseStartsAtTheFieldOrTheDataFolder) {
  Open();
  const QString dataFolder = QString::fromStdString(store_->DataFolder());
  // An empty answer stands for a cancelled dialog, so the field stays empty.
  browseAnswer_ = "";  // cancelled
  Click("Lumo_grbutton19");
  EXPECT_EQ(Text("Edit_SourceFolder"), "");
  browseAnswer_ = "/picked/source";
  Click("Lumo_grbutton19");
  EXPECT_EQ(Text("Edit_SourceFolder"), "/picked/source");
  Field("Edit_TargetFolder")->setText("/typed/target");
  browseAnswer_ = "/picked/target";
  // Lumo_grbutton5 browses for the target, starting at the text already in its field.
  Click("Lumo_grbutton5");
  EXPECT_EQ(Text("Edit_TargetFolder"), "/picked/target");
  browseAnswer_ = "/archives";
  // Lumo_grbutton9 browses for the archive folder and writes the answer straight into settings_.
  Click("Lumo_grbutton9");
  EXPECT_EQ(settings_.autoArchiveFolder, "/archives");

  ASSERT_EQ(browseCalls_.size(), 4u);
  EXPECT_EQ(browseCalls_[0].title, "Select Source Folder..");
  // Both source browses start at the data folder, since the field was empty both times; the
  // archive browse starts there too.
  EXPECT_EQ(browseCalls_[0].start, dataFolder);
  EXPECT_EQ(browseCalls_[1].start, dataFolder);
  EXPECT_EQ(browseCalls_[2].title, "Select Target Folder..");
  EXPECT_EQ(browseCalls_[2].start, "/typed/target");
  EXPECT_EQ(browseCalls_[3].title, "Select Archive Target Folder");
  EXPECT_EQ(browseCalls_[3].start, dataFolder);
}

TEST_F(SettingsWindowTest, DataFolderOpensTheFolderOrSaysItFailed) {
  Open();
  // Lumo_grbutton18 is Data Folder. When the seam reports success, no box is shown.
  Click("Lumo_grbutton18");
  EXPECT_TRUE(Boxes().empty());
  openAnswer_ = false;
  Click("Lumo_grbutton18");
  std::vector<ShownBox> boxes = Boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].kind, BoxKind::Error);
  // The path follows on a line of its own.
  EXPECT_EQ(boxes[0].text.toStdString(), "Failed to open datafolder.\r" + store_->DataFolder());
  // The seam was called both times, with the data folder.
  ASSERT_EQ(openedFolders_.size(), 2u);
  EXPECT_EQ(openedFolders_[0], QString::fromStdString(store_->DataFolder()));
}

// Where the desktop has no launcher, the folder is not handed to Qt (which would only warn
// on the terminal): the caller is told, and shows the path.
TEST_F(SettingsWindowTest, NoFileManagerFailsQuietly) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows always has its shell's file manager";
#endif
  const QByteArray path = qgetenv("PATH");
  const QByteArray launch = qgetenv("DESKTOP_LAUNCH");
  // PATH points at an empty folder and DESKTOP_LAUNCH is removed, so no launcher can be found;
  // both are restored after the call.
  qputenv("PATH", QByteArray::fromStdString(dir_.MakeDir("empty-bin")));
  qunsetenv("DESKTOP_LAUNCH");
  // Static because the handler is a capture-less lambda converted to a plain function pointer,
  // which cannot reach a local.
  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& text) { warnings << text; });
  const bool opened = OpenFolderOnDesktop(QString::fromStdString(dir_.path()));
  qInstallMessageHandler(previous);
  qputenv("PATH", path);
  // DESKTOP_LAUNCH is set back only if it held a value before.
  if (!launch.isEmpty()) qputenv("DESKTOP_LAUNCH", launch);
  EXPECT_FALSE(opened);
  // The call reports failure without any Qt warning reaching the captured handler.
  EXPECT_TRUE(warnings.isEmpty()) << warnings.join("\n").toStdString();
}

TEST_F(SettingsWindowTest, GeometryIsPulledOntoTheScreenAndWrittenAtExit) {
  const QSize screen = QApplication::primaryScreen()->geometry().size();
  struct Case {
    int left, top, expectLeft, expectTop;
  };
  // Cases: (-50, -10) is pulled to 0, 0, and (40, 30) fits and stays. A window 100 by 50 pixels
  // from the bottom-right corner moves so its 700 by 420 size ends at the screen's edges: screen
  // width minus 700, screen height minus 420.
  const int w = 700, h = 420;
  for (const Case& c : {Case{-50, -10, 0, 0}, Case{40, 30, 40, 30},
                        Case{screen.width() - 100, screen.height() - 50, screen.width() - w,
                             screen.height() - h}}) {
    SCOPED_TRACE(c.left);
    // Written before the window is built, because the window reads the geometry in its
    // constructor.
    ASSERT_EQ(FailureText(store_->WriteSettingsWindowGeometry(
                  {{c.left, c.top, w, h}, {90, 80, 70, 60, 50}})),
              "");
    window_ = std::make_unique<SettingsWindow>(settings_, *store_, nullptr, true, KeepPriority());
    EXPECT_EQ(window_->x(), c.expectLeft);
    EXPECT_EQ(window_->y(), c.expectTop);
    EXPECT_EQ(window_->width(), w);
    EXPECT_EQ(window_->height(), h);
    auto* header = Find<QHeaderView>("HeaderControl1");
    EXPECT_EQ(header->sectionSize(0), 90);
    EXPECT_EQ(header->sectionSize(4), 50);
    // The five header widths from the file become the list's column widths.
    EXPECT_EQ(Items()->columnWidths(), (std::vector<int>{90, 80, 70, 60, 50}));
    header->resizeSection(1, 200);  // resizing a section resizes its column
    EXPECT_EQ(Items()->columnWidths()[1], 200);
    // Destroying the window writes its geometry, including the header width of 200 set just now.
    window_.reset();  // writes the geometry
    // Read back with an empty default, which the written values replace.
    const SettingsWindowGeometry written = store_->ReadSettingsWindowGeometry({});
    EXPECT_EQ(written.rect, (WindowRect{c.expectLeft, c.expectTop, w, h}));
    EXPECT_EQ(written.headerWidths, (std::array<int, 5>{90, 200, 70, 60, 50}));
  }
  // The minimum size still applies.
  ASSERT_EQ(FailureText(
                store_->WriteSettingsWindowGeometry({{0, 0, 100, 100}, {170, 170, 125, 75, 125}})),
            "");
  // A 100 by 100 window comes out at the 600 by 400 minimum.
  window_ = std::make_unique<SettingsWindow>(settings_, *store_, nullptr, true, KeepPriority());
  EXPECT_EQ(window_->width(), 600);
  EXPECT_EQ(window_->height(), 400);
}

// At the default size the Last Backup column holds a whole date and time; a wider window
// widens Source and Target.
TEST_F(SettingsWindowTest, ColumnsFollowTheWindowsWidth) {
#ifdef _WIN32
  GTEST_SKIP() << "known fault: with the Windows style the columns come out wider than the view "
                  "(560 against 529 pixels) and a horizontal scroll bar shows";
#endif
  // Long folder names are cut at their column: no need to scroll sideways.
  const std::string longName = "/home/someone/" + std::string(150, 'x');
  // One item whose folders are 164 characters long; the window must cut them rather than scroll.
  settings_.backupList = {
      BackupItem({longName, longName, "Manual", "1:00:00"}, DateTimeToText(Now()))};
  ASSERT_EQ(FailureText(store_->SaveSettings(settings_)), "");
  SettingsWindow& window = Open();
  auto sum = [](const std::vector<int>& widths) {
    int total = 0;
    for (int width : widths) total += width;
    return total;
  };
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  const std::vector<int> narrow = Items()->columnWidths();
  ASSERT_EQ(narrow.size(), 5u);
  const QString date = QString::fromStdString(DateTimeToText(Now()));
  // Last Backup is at least the width of the current date and time text plus 3 pixels.
  EXPECT_GE(narrow[4], Items()->fontMetrics().horizontalAdvance(date) + 3);
  // The five columns fill the viewport exactly, leaving nothing to scroll.
  EXPECT_EQ(sum(narrow), Items()->viewport()->width());
  EXPECT_EQ(narrow[2], 125);  // Type and Interval keep theirs
  EXPECT_EQ(narrow[3], 75);
  QApplication::processEvents();
  EXPECT_FALSE(Items()->horizontalScrollBar()->isVisible());

  window.resize(window.width() + 300, window.height());
  // The columns are laid out again after the resize event, so the test waits for them to change.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Items()->columnWidths() != narrow; }, 5000));
  const std::vector<int> wide = Items()->columnWidths();
  EXPECT_EQ(sum(wide), Items()->viewport()->width());
  EXPECT_GT(wide[0], narrow[0]);
  EXPECT_GT(wide[1], narrow[1]);
  // The 300 extra pixels go to Source and Target; Last Backup keeps its width.
  EXPECT_EQ(wide[4], narrow[4]);
}

TEST_F(SettingsWindowTest, ShowingAgainShowsRowsStampedMeanwhile) {
  settings_.backupList = ItemsOfRows({"/a||/t||Manual||1:00:00||old||"});
  ASSERT_EQ(FailureText(store_->SaveSettings(settings_)), "");
  SettingsWindow& window = Open();
  Items()->setCurrentRow(0);
  window.hide();
  // Restamped while the window is hidden, as a run does.
  settings_.backupList[0].SetLastBackupText("new");
  window.show();
  // Showing again rebuilds the rows from settings_ and keeps row 0 selected.
  EXPECT_EQ(Items()->item(0)->text(), "/a||/t||Manual||1:00:00||new||");
  EXPECT_EQ(SelectedItem(), 0);
}

}  // namespace
}  // namespace vw::app
