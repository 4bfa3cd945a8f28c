// The changes dialog (Continue, Cancel Backup, the close box, its geometry) and the
// select-backup dialog (refusals, a start, the copy of the rows and its refresh).
#include <gtest/gtest.h>

#include <QApplication>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "app/changes_dialog.h"
#include "app/message_boxes.h"
#include "app/select_backup_dialog.h"
#include "common/backup_rows.h"
#include "common/failure_text.h"
#include "common/scripted_host.h"
#include "common/temp_dir.h"
#include "controls/column_list_box.h"
#include "controls/control_style.h"
#include "controls/gradient_button.h"
#include "engine/backup_engine.h"
#include "logbook/log_book.h"
#include "settings/backup_items.h"
#include "settings/settings_store.h"
#include "util/paths.h"

namespace vw::app {
using controls::ColumnListBox;
using controls::ConfirmColor;
using controls::GradientButton;
using controls::RemoveColor;

namespace {

using vw::testing::FailureText;
using vw::testing::ItemsOfRows;
using vw::testing::TempDir;

// BoxSeam records the message boxes (TakeShown) and takes queued answers (PushAnswer) for the
// length of each test. The settings store lives in the test's temporary folder, whose path is
// given with a trailing slash.
class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BoxSeam::Enable();
    store_ = std::make_unique<SettingsStore>(dir_.path() + "/");
  }
  void TearDown() override { BoxSeam::Disable(); }

  TempDir dir_;
  Settings settings_;
  std::unique_ptr<SettingsStore> store_;
};

// A failed ASSERT here returns only from Click; the calling test goes on.
void Click(QWidget& window, const char* name) {
  QWidget* button = window.findChild<QWidget*>(name);
  ASSERT_NE(button, nullptr) << name;
  QTest::mouseClick(button, Qt::LeftButton);
}

// Runs ShowChanges with `act` done once the dialog shows; a dialog still open after five
// seconds is closed so the test fails instead of hanging.
ChangesAnswer AnswerChanges(ChangesDialog& dialog, const std::vector<std::string>& lines,
                            const std::function<void(ChangesDialog&)>& act, QString* shownText) {
  // A zero-delay timer runs only once ShowChanges is in its event loop. The memo text is read at
  // that point, before act answers the dialog.
  QTimer::singleShot(0, &dialog, [&] {
    if (shownText) *shownText = dialog.findChild<QPlainTextEdit*>("Memo1")->toPlainText();
    act(dialog);
  });
  QTimer guard;
  guard.setSingleShot(true);
  // The dialog is the context object, so this lambda never runs on a destroyed dialog. The guard
  // is local and stops when this function returns.
  QObject::connect(&guard, &QTimer::timeout, &dialog, [&] {
    ADD_FAILURE() << "the changes dialog stayed open";
    dialog.reject();
  });
  guard.start(5000);
  return dialog.ShowChanges(lines);
}

TEST_F(DialogTest, ChangesDialogOnlyContinueLetsTheBackupGoOn) {
  ChangesDialog dialog(*store_);
  EXPECT_EQ(dialog.windowTitle(), "Change(s)");
  // Lumo_grbutton3 is Continue, in the confirm color; Lumo_grbutton1 is Cancel Backup, in the
  // remove color.
  EXPECT_EQ(dialog.findChild<GradientButton*>("Lumo_grbutton3")->caption(), "Continue");
  EXPECT_EQ(dialog.findChild<GradientButton*>("Lumo_grbutton3")->color(), ConfirmColor());
  EXPECT_EQ(dialog.findChild<GradientButton*>("Lumo_grbutton1")->caption(), "Cancel Backup");
  EXPECT_EQ(dialog.findChild<GradientButton*>("Lumo_grbutton1")->color(), RemoveColor());

  auto clickContinue = [](ChangesDialog& d) { Click(d, "Lumo_grbutton3"); };
  auto clickCancel = [](ChangesDialog& d) { Click(d, "Lumo_grbutton1"); };
  auto closeBox = [](ChangesDialog& d) { d.close(); };
  auto escape = [](ChangesDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); };
  auto spaceOnContinue = [](ChangesDialog& d) {
    QTest::keyClick(d.findChild<QWidget*>("Lumo_grbutton3"), Qt::Key_Space);
  };
  struct Case {
    const char* what;
    std::function<void(ChangesDialog&)> act;
    ChangesAnswer expected;
  };
  // In this order, so a Continue is never carried over into the next showing.
  const std::vector<Case> cases = {{"continue", clickContinue, ChangesAnswer::Continue},
                                   {"close box", closeBox, ChangesAnswer::CancelBackup},
                                   {"space on continue", spaceOnContinue, ChangesAnswer::Continue},
                                   {"escape", escape, ChangesAnswer::CancelBackup},
                                   {"continue", clickContinue, ChangesAnswer::Continue},
                                   {"cancel backup", clickCancel, ChangesAnswer::CancelBackup}};
  // One dialog is shown six times in turn, so each case also checks that the answer of the case
  // before it does not remain.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QString shown;
    // Each showing gets different lines, so the memo check proves the text was replaced.
    const std::vector<std::string> lines = {std::string("..new: ") + c.what, "..changed: b"};
    EXPECT_EQ(AnswerChanges(dialog, lines, c.act, &shown), c.expected);
    EXPECT_EQ(shown.toStdString(), lines[0] + "\n" + lines[1]);
    EXPECT_FALSE(dialog.isVisible());
    // After each showing, continueBackup() agrees with the answer ShowChanges returned.
    EXPECT_EQ(dialog.continueBackup(), c.expected == ChangesAnswer::Continue);
  }
}

TEST_F(DialogTest, ChangesDialogGeometryComesFromSectionChanges) {
  {
    // No file: the designed size, at least the minimum, over the main window.
    QWidget owner;
    owner.setGeometry(50, 40, 700, 500);
    ChangesDialog designed(*store_, &owner);
    // The designed size is 600 x 323, centered on the owner's geometry.
    EXPECT_EQ(designed.width(), 600);
    EXPECT_EQ(designed.height(), 323);
    EXPECT_EQ(designed.geometry().center(), owner.geometry().center());
  }
  // Off the screen it is pulled back onto it; below the minimum size it does not stay.
  const QRect area = QApplication::primaryScreen()->availableGeometry();
  // The stored rectangle lies far left of the screen and is 100 x 100, below the minimum size.
  ASSERT_EQ(FailureText(store_->WriteChangesDialogGeometry({-3000, area.top() + 50, 100, 100})),
            "");
  {
    ChangesDialog dialog(*store_);
    // x is pulled to the left edge of the available area, and y, already on the screen, is kept.
    EXPECT_EQ(dialog.x(), area.left());
    EXPECT_EQ(dialog.y(), area.top() + 50);
    EXPECT_EQ(dialog.width(), 600);
    // The too-small size is raised to the minimum of 600 x 300, not to the designed height of 323.
    EXPECT_EQ(dialog.height(), 300);
    // Destroying the dialog at the end of this scope writes its geometry, which the next check
    // reads back.
    dialog.resize(640, 350);
  }
  EXPECT_EQ(store_->ReadChangesDialogGeometry({}),
            (WindowRect{area.left(), area.top() + 50, 640, 350}));
}

// Records the arguments of each start callback; the defaulted == lets whole vectors be compared.
struct StartCall {
  std::string name, source, target;
  bool operator==(const StartCall&) const = default;
};

class SelectBackupTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // Two rows: a Manual item and a Defined Interval item. A start passes a row's name, source and
    // target, and the name here equals the source.
    settings_.backupList = ItemsOfRows(
        {"/a||/ta||Manual||1:00:00||one||", "/b||/tb||Defined Interval||168:00:00||two||"});
    owner_ = std::make_unique<QWidget>();
    owner_->resize(640, 300);
    // The owner is shown, so the dialog can open as its child.
    owner_->show();
    dialog_ = std::make_unique<SelectBackupDialog>(
        settings_, state_,
        [this](const std::string& name, const std::string& source, const std::string& target) {
          starts_.push_back({name, source, target});
        },
        store_.get(), owner_.get());
  }
  // The dialog is destroyed before its owner, so Qt never deletes it as a child while dialog_
  // still owns it.
  void TearDown() override {
    dialog_.reset();
    owner_.reset();
    DialogTest::TearDown();
  }
  ColumnListBox* List() { return dialog_->findChild<ColumnListBox*>("Lumo_listbox1"); }

  RunState state_;
  std::unique_ptr<QWidget> owner_;
  std::unique_ptr<SelectBackupDialog> dialog_;
  std::vector<StartCall> starts_;
};

TEST_F(SelectBackupTest, RefusesWithoutSelectionOrDuringARunAndStartsAnyItemAtOnce) {
  dialog_->ShowDialog();
  EXPECT_EQ(dialog_->windowTitle(), "Select Backup");
  EXPECT_FALSE(dialog_->isModal());
  EXPECT_EQ(dialog_->parentWidget(), owner_.get());  // kept above the main window
  ASSERT_EQ(List()->count(), 2);
  // Opened with the first item chosen and the list in focus: Enter starts it.
  EXPECT_EQ(List()->selectedItems(), QList<QListWidgetItem*>{List()->item(0)});
  EXPECT_EQ(dialog_->focusWidget(), List());
  QTest::keyClick(List(), Qt::Key_Return);
  EXPECT_EQ(starts_, (std::vector<StartCall>{{"/a", "/a", "/ta"}}));
  starts_.clear();

  List()->clearSelection();
  // Lumo_grbutton4 starts the selected item. With nothing selected it shows an Error box and
  // starts nothing.
  Click(*dialog_, "Lumo_grbutton4");
  std::vector<ShownBox> boxes = BoxSeam::TakeShown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].kind, BoxKind::Error);
  EXPECT_EQ(boxes[0].text, "Nothing selected.");

  List()->setCurrentRow(1);
  state_.running = true;
  // A selection during a run gives a Warning box, and no start.
  Click(*dialog_, "Lumo_grbutton4");
  boxes = BoxSeam::TakeShown();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].kind, BoxKind::Warning);
  EXPECT_EQ(boxes[0].text, "Cannot start new backup while it's already running.");
  EXPECT_TRUE(starts_.empty());

  state_.running = false;
  // The start does not wait for the item to be due, whatever its type.
  Click(*dialog_, "Lumo_grbutton4");  // a Defined Interval item that is not due runs too
  EXPECT_TRUE(BoxSeam::TakeShown().empty());
  EXPECT_EQ(starts_, (std::vector<StartCall>{{"/b", "/b", "/tb"}}));
  EXPECT_TRUE(dialog_->isVisible());  // stays open

  int restoreWindows = 0;
  // The Restore button calls the function set here and leaves the dialog open.
  dialog_->SetShowRestore([&] { ++restoreWindows; });
  Click(*dialog_, "RestoreButton");  // opens the Restore window; the dialog stays
  EXPECT_EQ(restoreWindows, 1);
  EXPECT_TRUE(dialog_->isVisible());

  Click(*dialog_, "Lumo_grbutton3");  // Cancel hides it
  EXPECT_FALSE(dialog_->isVisible());
}

TEST_F(SelectBackupTest, RowsAreACopyRefreshedOnShowingAndBySavedBackupTimes) {
  dialog_->ShowDialog();
  List()->setCurrentRow(0);
  // Editing the settings' list does not change the dialog...
  settings_.backupList.push_back(ParseBackupRow("/c||/tc||Manual||1:00:00||three||"));
  EXPECT_EQ(dialog_->rows().size(), 2u);
  EXPECT_EQ(List()->count(), 2);
  // ...until a run saves the backup times: then the rows are copied again, unselected.
  ASSERT_EQ(FailureText(store_->SaveBackupTimes(settings_)), "");
  EXPECT_EQ(dialog_->rows(), settings_.backupList);
  EXPECT_EQ(List()->count(), 3);
  EXPECT_TRUE(List()->selectedItems().isEmpty());

  // A save on a worker thread reaches the dialog through its event loop.
  settings_.backupList[2].SetLastBackupText("stamped");
  // A save on another thread reaches the dialog only when its event loop runs. The thread is
  // joined first and the events are then processed.
  std::thread worker([this] { EXPECT_EQ(FailureText(store_->SaveBackupTimes(settings_)), ""); });
  worker.join();
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog_->rows()[2].LastBackupText(), "stamped");

  // Hidden: no refresh until it shows again.
  dialog_->hide();
  settings_.backupList.pop_back();
  ASSERT_EQ(FailureText(store_->SaveBackupTimes(settings_)), "");
  QCoreApplication::processEvents();
  EXPECT_EQ(dialog_->rows().size(), 3u);
  dialog_->ShowDialog();
  EXPECT_EQ(dialog_->rows(), settings_.backupList);
}

TEST_F(SelectBackupTest, StartThroughTheEngineStampsTheItemAndRefreshesTheDialog) {
  const std::string source = dir_.MakeDir("source");
  dir_.WriteFile("source/file.txt", "content");
  const std::string target = dir_.MakeDir("target");
  settings_.backupList = {BackupItem({source, target, kTypeManual, "1:00:00"}, "old")};

  LogBook log(settings_, dir_.path() + "/");
  vw::testing::ScriptedHost host;
  BackupEngine engine(settings_, *store_, log, host, state_);
  // The engine's parallel listing is turned off for this run.
  engine.SetParallelListing(false);
  // The start callback runs a real backup before the click returns, and its result is ignored.
  SelectBackupDialog dialog(
      settings_, state_,
      [&engine](const std::string& name, const std::string& from, const std::string& to) {
        (void)engine.Backup(name, from, to);
      },
      store_.get(), owner_.get());
  dialog.ShowDialog();
  dialog.findChild<ColumnListBox*>("Lumo_listbox1")->setCurrentRow(0);
  Click(dialog, "Lumo_grbutton4");

  EXPECT_TRUE(BoxSeam::TakeShown().empty());
  // After the run, the state no longer reports it as running.
  EXPECT_FALSE(state_.running);
  const std::string stamp = settings_.backupList[0].LastBackupText();
  // The run stamps the item in the settings; the dialog's copy carries the same stamp, and its
  // selection is cleared.
  EXPECT_NE(stamp, "old");
  EXPECT_EQ(dialog.rows()[0].LastBackupText(), stamp);
  EXPECT_TRUE(dialog.findChild<ColumnListBox*>("Lumo_listbox1")->selectedItems().isEmpty());
  bool copied = false;
  // The file is searched for at any depth below the target, not at a fixed path.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(target))
    copied = copied || entry.path().filename() == "file.txt";
  EXPECT_TRUE(copied);
}

}  // namespace
}  // namespace vw::app
