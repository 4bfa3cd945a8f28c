// The main window with real runs on the worker thread: the Backup button, Abort, Pause,
// the nested moments (Backup and close during a run), the close question and the welcome
// box. Controls are found by their object names; boxes are answered through the box seam.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_context.h"
#include "app/main_window.h"
#include "app/message_boxes.h"
#include "app/tray_icon.h"
#include "app/update_window.h"
#include "common/log_lines.h"
#include "common/mirror_name.h"
#include "common/temp_dir.h"
#include "controls/gradient_button.h"
#include "controls/log_memo.h"
#include "fake_server.h"
#include "schedule/retry_holds.h"
#include "settings/backup_items.h"
#include "util/datetime.h"

namespace vw::app {
using controls::GradientButton;
using controls::LogMemo;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using vw::testing::MirrorNameOf;
using vw::testing::TempDir;
using vw::testing::Unstamped;

constexpr int kWaitMs = 30000;

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BoxSeam::Enable();
    dataFolder_ = temp_.MakeDir("data") + "/";
  }

  void TearDown() override {
    window_.reset();
    context_.reset();
    BoxSeam::Disable();
  }

  // A settings file makes the start an ordinary one (no welcome box).
  void NotFirstStart() { temp_.WriteFile("data/Vaultwick.ini", "[settings]\n"); }

  MainWindow& Open() {
    context_ = std::make_unique<AppContext>(dataFolder_);
    window_ = std::make_unique<MainWindow>(*context_);
    return *window_;
  }

  // A source folder with `files` files and an empty target folder; the row is appended.
  std::string AddItem(const std::string& name, int files, const std::string& type = kTypeManual,
                      const std::string& interval = kDefaultInterval,
                      const std::string& lastBackup = "") {
    const std::string source = temp_.MakeDir("src/" + name);
    for (int i = 0; i < files; ++i)
      temp_.WriteFile("src/" + name + "/f" + std::to_string(i) + ".txt", "content " + name);
    const std::string target = temp_.MakeDir("dst/" + name);
    context_->settings.backupList.emplace_back(BackupItemFields{source, target, type, interval},
                                               lastBackup);
    return source;
  }

  template <typename T>
  T* Find(const char* name) {
    T* found = window_->findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  void Click(const char* button) {
    if (auto* found = Find<GradientButton>(button)) emit found->clicked();
  }

  bool WaitForRunEnd() {
    return QTest::qWaitFor([this] { return !context_->RunActive(); }, kWaitMs);
  }

  std::vector<std::string> Messages() const { return Unstamped(context_->log.Lines()); }

  int Count(const std::string& message) const {
    const auto messages = Messages();
    return static_cast<int>(std::count(messages.begin(), messages.end(), message));
  }

  std::ptrdiff_t IndexOf(const std::string& message) const {
    const auto messages = Messages();
    auto at = std::find(messages.begin(), messages.end(), message);
    return at == messages.end() ? -1 : at - messages.begin();
  }

  static std::string Header(const std::string& source) {
    return "--- [" + source + "] BACKUP STARTED ---";
  }

  static bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.rfind(prefix, 0) == 0;
  }

  bool HasMessageStartingWith(const std::string& prefix) const {
    const auto messages = Messages();
    return std::any_of(messages.begin(), messages.end(),
                       [&](const std::string& m) { return StartsWith(m, prefix); });
  }

  // The working target folder of an item: the target plus the source's letters and digits.
  static std::string Mirrored(const std::string& source, const std::string& file) {
    const std::string sub = MirrorNameOf(source);
    const std::string name = fs::path(source).filename().string();
    return fs::path(source).parent_path().parent_path().string() + "/dst/" + name + "/" + sub +
           "/" + file;
  }

  TempDir temp_;
  std::string dataFolder_;
  std::unique_ptr<AppContext> context_;
  std::unique_ptr<MainWindow> window_;
};

TEST_F(MainWindowTest, ControlsCarryTheirComponentNames) {
  NotFirstStart();
  MainWindow& window = Open();
  EXPECT_EQ(window.objectName(), "TfVaultwick");
  EXPECT_EQ(window.windowTitle(), "Vaultwick");
  for (const char* name :
       {"BackupButton", "PauseButton", "AbortButton", "SettingsButton", "AboutButton"}) {
    auto* button = Find<GradientButton>(name);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->size(), QSize(67, 22)) << name;
  }
  for (const char* name : {"Lumo_progressbar1", "Lumo_progressbar2", "Lumo_memo1", "Label2",
                           "Image1", "Lumo_gradient1", "Timer1", "PopupMenu1", "PopupMenu2",
                           "ClearVisibleLog1", "SelectBackuptoStart1", "Restore1", "Exit1"})
    EXPECT_NE(window.findChild<QObject*>(name), nullptr) << name;
  EXPECT_FALSE(Find<QWidget>("Lumo_progressbar1")->isVisibleTo(&window));
  // The status line is shown along the bottom.
  auto* status = Find<QLabel>("Label2");
  EXPECT_TRUE(status->isVisibleTo(&window));
  EXPECT_EQ(status->text(), "---");
  EXPECT_EQ(status->geometry().bottom(), window.height() - 1);
  EXPECT_FALSE(Find<QTimer>("Timer1")->isActive());  // on at the first activation
  // The tray menu: the title, showing the window, the schedule's two commands, the Restore
  // window (named apart from showing the window), Cancel, Exit.
  const auto texts = [](QMenu* menu) {
    QStringList items;
    for (QAction* action : menu->actions())
      items.push_back(action->isSeparator() ? "-" : action->text());
    return items;
  };
  EXPECT_EQ(texts(Find<QMenu>("PopupMenu1")),
            (QStringList{"Vaultwick", "-", "Show Vaultwick", "Backup Now", "Pause",
                         "Restore files…", "Cancel", "-", "Exit"}));
  // The log pane's menu (also the Backup button's) leads to the Restore window too.
  EXPECT_EQ(
      texts(Find<QMenu>("PopupMenu2")),
      (QStringList{"Clear Visible Log", "Select Backup to Start", "Restore files…", "Cancel"}));
  int restoreWindows = 0;
  context_->hooks.showRestore = [&] { ++restoreWindows; };
  Find<QAction>("RestoreFiles1")->trigger();
  Find<QAction>("RestoreFiles2")->trigger();
  EXPECT_EQ(restoreWindows, 2);
}

TEST_F(MainWindowTest, ProgressBarsFollowTheWindowsWidth) {
  NotFirstStart();
  MainWindow& window = Open();
  window.show();
  window.resize(628, 261);
  EXPECT_EQ(Find<QWidget>("Lumo_progressbar1")->width(), 539);  // the designed size
  window.resize(900, 300);
  auto* bar = Find<QWidget>("Lumo_progressbar2");
  EXPECT_EQ(bar->width(), 539 + 900 - 628);
  EXPECT_LT(bar->geometry().right(), Find<QWidget>("BackupButton")->x());
}

TEST_F(MainWindowTest, TrayMenuStartsABackupAndHoldsTheSchedule) {
  NotFirstStart();
  Open();
  const std::string source = AddItem("one", 1);
  QAction* pause = Find<QAction>("Pause1");
  pause->trigger();
  EXPECT_TRUE(context_->state.paused);
  emit Find<QMenu>("PopupMenu1")->aboutToShow();
  EXPECT_EQ(pause->text(), "Resume");
  pause->trigger();
  EXPECT_FALSE(context_->state.paused);
  EXPECT_EQ(pause->text(), "Pause");

  // While the settings window shows, Backup Now starts nothing.
  bool settingsShowing = true;
  context_->hooks.settingsShowing = [&] { return settingsShowing; };
  emit Find<QMenu>("PopupMenu1")->aboutToShow();
  EXPECT_FALSE(Find<QAction>("BackupNow1")->isEnabled());
  Find<QAction>("BackupNow1")->trigger();
  EXPECT_FALSE(context_->RunActive());
  settingsShowing = false;
  emit Find<QMenu>("PopupMenu1")->aboutToShow();
  Find<QAction>("BackupNow1")->trigger();
  EXPECT_TRUE(context_->RunActive());
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(Count(Header(source)), 1);
}

// The second run of a session starts from nothing: the bars the first one left at 100 are
// not read as its own progress (the tray said "100% of files" from its start).
TEST_F(MainWindowTest, EachRunsProgressStartsFromNothing) {
  NotFirstStart();
  MainWindow& window = Open();
  AddItem("one", 2);
  Click("BackupButton");
  ASSERT_TRUE(WaitForRunEnd());
  ASSERT_EQ(context_->host.OverallPosition(), 100);

  // The second run waits at its first question, before it has listed a file.
  context_->settings.promptBefore = true;
  BoxSeam::Disable();
  QString hint, caption, question;
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    question = box->text();
    window.Tick();
    hint = window.Tray().hint();
    caption = window.windowTitle();
    box->button(QMessageBox::No)->click();
  });
  answerer.start(20);
  Click("BackupButton");
  ASSERT_TRUE(WaitForRunEnd());
  answerer.stop();
  EXPECT_TRUE(question.startsWith("Ready to start backup now?")) << question.toStdString();
  EXPECT_TRUE(hint.endsWith("\r0% of files")) << hint.toStdString();
  EXPECT_TRUE(caption.startsWith("0,0% ")) << caption.toStdString();
}

// Every button is reached by Tab in the layout's order, named by its caption for screen
// readers, and pressed by its mnemonic.
TEST_F(MainWindowTest, KeyboardReachesEveryButton) {
  NotFirstStart();
  MainWindow& window = Open();
  const std::string source = AddItem("one", 1);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  window.Tick();  // idle: the Pause button hides
  const std::pair<const char*, const char*> names[] = {{"AboutButton", "About"},
                                                       {"BackupButton", "Backup"},
                                                       {"SettingsButton", "Settings"},
                                                       {"AbortButton", "Abort"},
                                                       {"PauseButton", "Pause"}};
  for (const auto& [name, caption] : names)
    EXPECT_EQ(Find<QWidget>(name)->accessibleName(), caption) << name;

  Find<QWidget>("AboutButton")->setFocus(Qt::TabFocusReason);
  QStringList order;
  for (int n = 0; n < 3; ++n) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    order.push_back(QApplication::focusWidget()->objectName());
  }
  EXPECT_EQ(order, (QStringList{"BackupButton", "SettingsButton", "Lumo_memo1"}));
  // The log pane shows no caret: its frame shows that it has the focus.
  auto* logPane = Find<QWidget>("Lumo_memo1");
  const QImage focused = logPane->grab().toImage();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "AboutButton");
  EXPECT_NE(logPane->grab().toImage(), focused);

  QTest::keyClick(&window, Qt::Key_B, Qt::AltModifier);
  EXPECT_TRUE(context_->RunActive());
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(Count(Header(source)), 1);
}

TEST_F(MainWindowTest, BackupRunsEveryItemInListOrder) {
  NotFirstStart();
  Open();
  const std::string first = AddItem("one", 3);
  const std::string second = AddItem("two", 2);
  // At each item's review (before its copy pass) the tray counts that item's files afresh.
  context_->settings.showChanged = true;
  std::vector<std::string> hints;
  context_->hooks.showChanges = [&](const std::vector<std::string>&) {
    window_->Tick();
    hints.push_back(window_->Tray().hint().toStdString());
    return ChangesAnswer::Continue;
  };
  Click("BackupButton");
  EXPECT_TRUE(context_->RunActive());
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(hints,
            (std::vector<std::string>{"Vaultwick\rBacking up " + first + "..\r0% of files",
                                      "Vaultwick\rBacking up " + second + "..\r0% of files"}));

  const auto one = IndexOf(Header(first));
  const auto two = IndexOf(Header(second));
  ASSERT_GE(one, 0);
  ASSERT_GE(two, 0);
  EXPECT_LT(one, two);
  EXPECT_EQ(Count("..3/3 files copied"), 1);
  EXPECT_EQ(Count("..2/2 files copied"), 1);
  EXPECT_TRUE(fs::exists(Mirrored(first, "f2.txt")));
  EXPECT_TRUE(fs::exists(Mirrored(second, "f1.txt")));
  // The pane shows the book's lines, in the same order, once the run has ended.
  const QString pane = Find<LogMemo>("Lumo_memo1")->toPlainText();
  EXPECT_EQ(pane.split('\n').size(), static_cast<qsizetype>(context_->log.Lines().size()));
  EXPECT_LT(pane.indexOf(QString::fromStdString(Header(first))),
            pane.indexOf(QString::fromStdString(Header(second))));
  // The bars hide and the caption comes back at the end.
  EXPECT_FALSE(Find<QWidget>("Lumo_progressbar1")->isVisibleTo(window_.get()));
  EXPECT_EQ(window_->windowTitle(), "Vaultwick");
}

TEST_F(MainWindowTest, AbortDuringARunStopsItAndTheItemsAfterIt) {
  NotFirstStart();
  Open();
  context_->settings.showChanged = true;
  const std::string first = AddItem("one", 3);
  const std::string second = AddItem("two", 1);
  bool abortShown = false, settingsShown = true;
  context_->hooks.showChanges = [&](const std::vector<std::string>&) {
    // Inside the run: a tick only refreshes the display.
    window_->Tick();
    abortShown = Find<QWidget>("AbortButton")->isVisibleTo(window_.get());
    settingsShown = Find<QWidget>("SettingsButton")->isVisibleTo(window_.get());
    Click("AbortButton");
    return ChangesAnswer::Continue;
  };
  Click("BackupButton");
  ASSERT_TRUE(WaitForRunEnd());

  EXPECT_TRUE(abortShown);
  EXPECT_FALSE(settingsShown);
  EXPECT_TRUE(context_->state.abort);
  EXPECT_GE(IndexOf(Header(first)), 0);
  EXPECT_EQ(IndexOf(Header(second)), -1);  // not started after the abort
  EXPECT_TRUE(HasMessageStartingWith("Backup ready ("));
  EXPECT_FALSE(fs::exists(Mirrored(first, "f0.txt")));
  // The user's own Abort: the item keeps its stamp.
  EXPECT_NE(context_->settings.backupList[0].LastBackupText(), "");
  // The next idle tick clears the abort again.
  window_->Tick();
  EXPECT_FALSE(context_->state.abort);
}

TEST_F(MainWindowTest, BackupDuringARunOnlyLogs) {
  NotFirstStart();
  Open();
  context_->settings.showChanged = true;
  const std::string first = AddItem("one", 1);
  const std::string second = AddItem("two", 1);
  bool stillOneRun = false;
  int reviews = 0;
  context_->hooks.showChanges = [&](const std::vector<std::string>&) {
    if (++reviews == 1) {
      Click("BackupButton");
      stillOneRun = context_->RunActive();
    }
    return ChangesAnswer::Continue;
  };
  Click("BackupButton");
  ASSERT_TRUE(WaitForRunEnd());

  EXPECT_TRUE(stillOneRun);
  EXPECT_EQ(Count("Cannot start backup while backup is active."), 1);
  EXPECT_EQ(Count(Header(first)), 1);
  EXPECT_EQ(Count(Header(second)), 1);
  EXPECT_EQ(reviews, 2);
  EXPECT_FALSE(context_->state.abort);
}

TEST_F(MainWindowTest, PauseHoldsTheScheduler) {
  NotFirstStart();
  Open();
  // Due at once: an interval of a second, never backed up.
  const std::string source = AddItem("due", 1, kTypeDefinedInterval, "0:00:01");
  Click("PauseButton");
  EXPECT_TRUE(context_->state.paused);
  window_->Tick();
  EXPECT_FALSE(context_->RunActive());
  EXPECT_EQ(Find<QLabel>("Label2")->text(), "Scheduled backups PAUSED");
  EXPECT_EQ(window_->Tray().hint(), "Vaultwick\rScheduled backups PAUSED");
  EXPECT_EQ(Find<GradientButton>("PauseButton")->gradientEnd(), QColor(255, 128, 128));

  Click("PauseButton");
  EXPECT_FALSE(context_->state.paused);
  window_->Tick();
  EXPECT_TRUE(context_->RunActive());
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(Count(Header(source)), 1);
}

// Paused from the tray while the Pause button is hidden (nothing runs): the button shows
// while paused, so the window (and Alt+P) can undo it.
TEST_F(MainWindowTest, PauseFromTheTrayIsUndoneInTheWindow) {
  NotFirstStart();
  MainWindow& window = Open();
  AddItem("one", 1);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  Find<QTimer>("Timer1")->stop();  // the test gives the ticks
  auto* pauseButton = Find<QWidget>("PauseButton");
  window.Tick();  // idle: the button hides
  ASSERT_FALSE(pauseButton->isVisible());

  Find<QAction>("Pause1")->trigger();
  window.Tick();
  EXPECT_TRUE(pauseButton->isVisible());
  EXPECT_EQ(Find<QLabel>("Label2")->text().toStdString(), "Scheduled backups PAUSED");

  QTest::keyClick(&window, Qt::Key_P, Qt::AltModifier);
  EXPECT_FALSE(context_->state.paused);
  window.Tick();
  EXPECT_FALSE(pauseButton->isVisible());
}

// A restore writes into a source folder: while it goes on, neither the schedule nor the
// Backup button starts a run, which could copy a half-restored file into the mirror.
TEST_F(MainWindowTest, NoRunStartsWhileARestoreIsGoingOn) {
  NotFirstStart();
  Open();
  bool restoring = true;
  context_->hooks.restoreBusy = [&] { return restoring; };
  const std::string source = AddItem("due", 1, kTypeDefinedInterval, "0:00:01");
  window_->Tick();
  EXPECT_FALSE(context_->RunActive());
  EXPECT_EQ(Find<QLabel>("Label2")->text(), "Waiting for the restore to end");
  EXPECT_EQ(window_->Tray().hint(), "Vaultwick\rWaiting for the restore to end");
  Click("BackupButton");
  EXPECT_FALSE(context_->RunActive());
  EXPECT_EQ(Count("Cannot start backup while a restore is running."), 1);
  EXPECT_EQ(Count(Header(source)), 0);

  restoring = false;
  window_->Tick();
  EXPECT_TRUE(context_->RunActive());
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(Count(Header(source)), 1);
}

TEST_F(MainWindowTest, MinimizeHidesToTheTrayOnlyWhereThereIsOne) {
  NotFirstStart();
  MainWindow& window = Open();
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QTimer>("Timer1")->isActive(); }, kWaitMs));
  bool trayAvailable = false;
  window.Tray().SetAvailability([&] { return trayAvailable; });

  // No notification area: an ordinary minimize, so the window can be found again.
  window.setWindowState(Qt::WindowMinimized);
  QTest::qWait(50);
  EXPECT_TRUE(window.isMinimized());
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.Tray().IsHidden());
  window.RestoreWindow();

  trayAvailable = true;
  window.setWindowState(Qt::WindowMinimized);
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.Tray().IsHidden(); }, kWaitMs));
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.Tray().visible());

  // The icon's click (or "Restore" in its menu) brings the window back; the icon stays.
  emit window.Tray().clicked();
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.isMinimized());
  EXPECT_FALSE(window.Tray().IsHidden());
  EXPECT_TRUE(window.Tray().visible());
}

// The settings window is open when the main window is minimized; the desktop takes the
// dialog along. Bringing the main window back (tray click, a second start) brings the dialog
// back in front, since it holds every click; meanwhile the status says why nothing starts.
TEST_F(MainWindowTest, BringingTheWindowBackBringsItsModalDialogBack) {
  NotFirstStart();
  MainWindow& window = Open();
  const std::string source = AddItem("due", 1, kTypeDefinedInterval, "0:00:01");
  window.Tray().SetAvailability([] { return true; });
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
  Find<QTimer>("Timer1")->stop();  // the test gives the ticks
  QDialog settings(&window);
  settings.setObjectName("Tf_settings");
  settings.setModal(true);
  context_->hooks.settingsShowing = [&] { return settings.isVisible(); };

  std::string status, hint;
  bool dialogMinimized = true, dialogActive = false;
  QTimer::singleShot(0, &settings, [&] {
    window.setWindowState(Qt::WindowMinimized);
    settings.setWindowState(Qt::WindowMinimized);  // as the desktop does with a dialog
    if (QTest::qWaitFor([&] { return window.Tray().IsHidden(); }, kWaitMs)) {
      window.Tick();
      status = Find<QLabel>("Label2")->text().toStdString();
      hint = window.Tray().hint().toStdString();
      emit window.Tray().clicked();
      dialogMinimized = settings.isMinimized();
      dialogActive = QTest::qWaitFor([&] { return QApplication::activeWindow() == &settings; });
    }
    settings.reject();
  });
  settings.exec();

  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(window.isMinimized());
  EXPECT_FALSE(dialogMinimized);
  EXPECT_TRUE(dialogActive);
  EXPECT_EQ(status, "Scheduled backups wait for the Settings window to close.");
  EXPECT_EQ(hint, "Vaultwick\rScheduled backups wait for the Settings window to close.");
  EXPECT_FALSE(context_->RunActive());
  window.Tick();  // closed: the due item starts
  EXPECT_TRUE(context_->RunActive());
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(Count(Header(source)), 1);
}

TEST_F(MainWindowTest, ScheduledRunWithErrorsWhileMinimizedLeavesATrayNotice) {
  NotFirstStart();
  Open();
  // Due at once; a file stands where the copy must make a folder, so the copy pass fails.
  context_->settings.synchronize = false;  // the deletion pass would remove the file
  const std::string source = AddItem("due", 1, kTypeDefinedInterval, "0:00:01");
  temp_.WriteFile("src/due/sub/g.txt", "x");
  const std::string blocker = Mirrored(source, "sub");
  fs::create_directories(fs::path(blocker).parent_path());
  temp_.WriteFile(blocker.substr(temp_.path().size() + 1), "not a folder");

  // Started by the Backup button: no notice, whatever the outcome.
  window_->setWindowState(Qt::WindowMinimized);
  Click("BackupButton");
  ASSERT_TRUE(WaitForRunEnd());
  ASSERT_TRUE(HasMessageStartingWith("..error(s) while copying, "))
      << ::testing::PrintToString(Messages());
  EXPECT_TRUE(window_->Tray().LastNotice().isEmpty());

  // Started by the scheduler while minimized: the notice names the item.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        window_->Tick();
        return context_->RunActive();
      },
      kWaitMs));
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(window_->Tray().LastNotice().toStdString(),
            "Backup of " + source + " ended with errors.");
}

// A scheduled run with errors while the window shows: the notice comes from the tray where
// there is one, else it stands in the status line before the schedule's status until the
// next run starts.
TEST_F(MainWindowTest, AFailureNoticeShowsFromTheTrayElseInTheStatusLine) {
  NotFirstStart();
  MainWindow& window = Open();
  window.show();
  auto* timer = Find<QTimer>("Timer1");
  ASSERT_TRUE(QTest::qWaitFor([&] { return timer->isActive(); }, kWaitMs));
  timer->stop();  // the test gives the ticks
  window.Tray().SetAvailability([] { return false; });
  window.Tray().SetMessageSupport([] { return true; });
  // A file stands where the copy must make a folder, so the copy pass fails.
  context_->settings.synchronize = false;  // the deletion pass would remove the file
  const std::string longAgo = DateTimeToText(Now() - 2);
  const std::string source = AddItem("due", 1, kTypeDefinedInterval, "24:00:00", longAgo);
  temp_.WriteFile("src/due/sub/g.txt", "x");
  const std::string blocker = Mirrored(source, "sub");
  fs::create_directories(fs::path(blocker).parent_path());
  temp_.WriteFile(blocker.substr(temp_.path().size() + 1), "not a folder");
  const std::string notice = "Backup of " + source + " ended with errors.";
  auto statusLine = [&] { return Find<QLabel>("Label2")->text().toStdString(); };

  window.Tick();
  ASSERT_TRUE(WaitForRunEnd());
  ASSERT_FALSE(window.isMinimized());
  EXPECT_EQ(statusLine(), notice);
  window.Tick();
  const std::string status = statusLine();
  EXPECT_TRUE(StartsWith(status, notice + " 23:59:")) << status;
  EXPECT_EQ(window.Tray().hint().toStdString(), "Vaultwick\r" + status.substr(notice.size() + 1));
  // The next run (here by hand) takes it away.
  Click("BackupButton");
  ASSERT_TRUE(WaitForRunEnd());
  window.Tick();
  EXPECT_EQ(statusLine().find(notice), std::string::npos) << statusLine();

  // With a notification area, the tray shows it and the status line keeps to the schedule.
  window.Tray().SetAvailability([] { return true; });
  context_->settings.backupList[0].SetLastBackupText(longAgo);
  window.Tick();
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(window.Tray().LastNotice().toStdString(), notice);
  window.Tick();
  EXPECT_EQ(statusLine().find(notice), std::string::npos) << statusLine();
}

// The item's last-backup stamp, as the settings hold it now.
std::string StampOf(const AppContext& context, int row) {
  return context.settings.backupList[static_cast<std::size_t>(row)].LastBackupText();
}

constexpr double kSecond = 1.0 / 86400;

TEST_F(MainWindowTest, AFailedScheduledRunIsRetriedNoSoonerThanFifteenMinutesLater) {
  NotFirstStart();
  Open();
  DayNumber now = Now();
  window_->ItemScheduler().SetClock([&now] { return now; });
  const std::string before = DateTimeToText(now - 2);
  const std::string source = AddItem("due", 1, kTypeDefinedInterval, "24:00:00", before);
  fs::remove_all(context_->settings.backupList[0].Target());  // drive not there

  window_->Tick();
  ASSERT_TRUE(context_->RunActive());
  ASSERT_TRUE(WaitForRunEnd());
  ASSERT_TRUE(HasMessageStartingWith("Target folder ["));
  EXPECT_EQ(StampOf(*context_, 0), before);  // not done: the stamp went back

  // Half a second on (the status shows whole seconds, cut off): the item waits for its
  // retry, and the status line and the tray say when. Without a tray, the status line also
  // keeps the failure notice.
  now += 0.5 * kSecond;
  window_->Tick();
  EXPECT_FALSE(context_->RunActive());
  const std::string status = "0:14:59 to retry of " + source + ".";
  EXPECT_EQ(Find<QLabel>("Label2")->text().toStdString(),
            "Backup of " + source + " failed. " + status);
  EXPECT_EQ(window_->Tray().hint().toStdString(), "Vaultwick\r" + status);

  now += kRetryDelay - kSecond;
  window_->Tick();
  EXPECT_FALSE(context_->RunActive());
  now += kSecond;
  window_->Tick();
  EXPECT_TRUE(context_->RunActive());
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(Count(Header(source)), 2);
}

// Whoever started it, a failed run holds the item's automatic retry (the scheduler would
// otherwise start it again at once, into the same missing folder); a run the user ended keeps
// its stamp and lets the item go.
TEST_F(MainWindowTest, AFailedBackupButtonRunHoldsTheRetryButOneTheUserEndedDoesNot) {
  NotFirstStart();
  Open();
  DayNumber now = Now();
  window_->ItemScheduler().SetClock([&now] { return now; });
  const std::string before = DateTimeToText(now - 2);
  const std::string source = AddItem("due", 1, kTypeDefinedInterval, "24:00:00", before);
  const std::string target = context_->settings.backupList[0].Target();
  fs::remove_all(target);

  Click("BackupButton");
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(StampOf(*context_, 0), before);
  now += 0.5 * kSecond;
  window_->Tick();
  EXPECT_FALSE(context_->RunActive());
  // Started by hand: no failure notice.
  EXPECT_EQ(Find<QLabel>("Label2")->text().toStdString(), "0:14:59 to retry of " + source + ".");

  // No at "Ready to start backup now?": the run counts as done and nothing is held.
  fs::create_directories(target);
  context_->settings.promptBefore = true;
  BoxSeam::PushAnswer(false);
  Click("BackupButton");
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_NE(StampOf(*context_, 0), before);
  window_->Tick();
  EXPECT_FALSE(context_->RunActive());
  const std::string shown = Find<QLabel>("Label2")->text().toStdString();
  EXPECT_TRUE(StartsWith(shown, "23:59:")) << shown;
  EXPECT_NE(shown.find(" to backup of " + source + "."), std::string::npos) << shown;
}

TEST_F(MainWindowTest, CloseAnsweredNoMinimizes) {
  NotFirstStart();
  MainWindow& window = Open();
  window.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return Find<QTimer>("Timer1")->isActive(); }, kWaitMs));
  BoxSeam::TakeShown();
  BoxSeam::PushAnswer(false);
  EXPECT_FALSE(window.close());
  const auto shown = BoxSeam::TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, BoxKind::Confirmation);
  EXPECT_EQ(shown[0].text, "Are you sure to close Vaultwick?");
  EXPECT_TRUE(window.isMinimized());
  EXPECT_FALSE(window.ClosedForGood());

  // Restored from the tray's menu, and closed with Yes.
  window.RestoreWindow();
  EXPECT_FALSE(window.isMinimized());
  BoxSeam::PushAnswer(true);
  EXPECT_TRUE(window.close());
  EXPECT_TRUE(window.ClosedForGood());
}

TEST_F(MainWindowTest, CloseDuringARunAbortsWhenSetSoAndEndsAfterTheRun) {
  NotFirstStart();
  MainWindow& window = Open();
  context_->settings.showChanged = true;
  context_->settings.ignoreCloseBackup = false;
  const std::string first = AddItem("one", 2);
  const std::string second = AddItem("two", 1);
  bool closedAtOnce = true, closedInside = true;
  QString hintInRun, statusWaiting, hintWaiting;
  context_->hooks.showChanges = [&](const std::vector<std::string>&) {
    window.Tick();
    hintInRun = window.Tray().hint();
    BoxSeam::PushAnswer(true);
    closedAtOnce = window.close();
    closedInside = window.ClosedForGood();
    window.Tick();  // the tick leaves the waiting status in place
    statusWaiting = Find<QLabel>("Label2")->text();
    hintWaiting = window.Tray().hint();
    return ChangesAnswer::Continue;
  };
  Click("BackupButton");
  ASSERT_TRUE(WaitForRunEnd());
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.ClosedForGood(); }, kWaitMs));

  EXPECT_FALSE(closedAtOnce);  // the run holds the program until it has ended
  EXPECT_FALSE(closedInside);
  // The review comes before the copy pass: no file gone through yet.
  EXPECT_EQ(hintInRun.toStdString(), "Vaultwick\rBacking up " + first + "..\r0% of files");
  EXPECT_EQ(statusWaiting.toStdString(), "Waiting for the backup of " + first + " to end");
  EXPECT_EQ(hintWaiting.toStdString(),
            "Vaultwick\rWaiting for the backup of " + first + " to end\r0% of files");
  EXPECT_TRUE(context_->state.abort);
  EXPECT_TRUE(HasMessageStartingWith("Backup ready ("));
  EXPECT_FALSE(fs::exists(Mirrored(first, "f0.txt")));
  EXPECT_EQ(IndexOf(Header(second)), -1);
  // Stopped because the program ends, not skipped by the user: the item is not done.
  EXPECT_EQ(context_->settings.backupList[0].LastBackupText(), "");
}

TEST_F(MainWindowTest, CloseDuringARunWithIgnoreCloseBackupLetsTheItemFinish) {
  NotFirstStart();
  MainWindow& window = Open();
  context_->settings.showChanged = true;
  context_->settings.ignoreCloseBackup = true;
  const std::string first = AddItem("one", 2);
  const std::string second = AddItem("two", 1);
  context_->hooks.showChanges = [&](const std::vector<std::string>&) {
    BoxSeam::PushAnswer(true);
    window.close();
    return ChangesAnswer::Continue;
  };
  Click("BackupButton");
  ASSERT_TRUE(WaitForRunEnd());
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.ClosedForGood(); }, kWaitMs));

  EXPECT_FALSE(context_->state.abort);
  EXPECT_TRUE(fs::exists(Mirrored(first, "f1.txt")));
  EXPECT_EQ(IndexOf(Header(second)), -1);  // the program ends after the item in progress
}

TEST_F(MainWindowTest, SessionEndAbortsWithoutAsking) {
  NotFirstStart();
  MainWindow& window = Open();
  context_->settings.showChanged = true;
  const std::string first = AddItem("one", 2);
  context_->hooks.showChanges = [&](const std::vector<std::string>&) {
    window.SessionEnding();
    return ChangesAnswer::Continue;
  };
  Click("BackupButton");
  ASSERT_TRUE(WaitForRunEnd());
  ASSERT_TRUE(QTest::qWaitFor([&] { return window.ClosedForGood(); }, kWaitMs));
  EXPECT_TRUE(window.ShuttingDown());
  EXPECT_TRUE(context_->state.abort);
  for (const ShownBox& box : BoxSeam::TakeShown())
    EXPECT_NE(box.text, "Are you sure to close Vaultwick?");
}

TEST_F(MainWindowTest, WelcomeBoxOnAFirstStartOnly) {
  MainWindow& window = Open();
  EXPECT_TRUE(window.FirstStartup());
  // In the middle of the screen, so the welcome box shows over it.
  EXPECT_EQ(window.geometry().center(),
            QGuiApplication::primaryScreen()->availableGeometry().center());
  window.OnActivated();
  window.OnActivated();  // once per run of the program
  auto shown = BoxSeam::TakeShown();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].kind, BoxKind::Information);
  const QStringList lines = shown[0].text.split('\r');
  ASSERT_EQ(lines.size(), 15);
  EXPECT_EQ(lines[0], "Wellcome to Vaultwick!");
  EXPECT_EQ(lines[5], "on the \"settings\" button on top of the main window.");
  EXPECT_EQ(lines[12], "To test backup settings, you may click on \"backup\"");
  EXPECT_TRUE(lines[14].startsWith("visit web site at "));
  EXPECT_EQ(Count("Vaultwick Started."), 1);
  EXPECT_TRUE(Find<QTimer>("Timer1")->isActive());

  // The window writes the settings file at exit; the next start is an ordinary one.
  window_.reset();
  context_.reset();
  MainWindow& again = Open();
  EXPECT_FALSE(again.FirstStartup());
  again.OnActivated();
  EXPECT_TRUE(BoxSeam::TakeShown().empty());
  EXPECT_EQ(Count("Vaultwick Started."), 1);
}

TEST_F(MainWindowTest, StartUpAsksAboutAnUpdateUnlessSwitchedOff) {
  NotFirstStart();
  for (bool disabled : {false, true}) {
    MainWindow& window = Open();
    context_->settings.disableUpdateCheck = disabled;
    int asked = 0, shown = 0;
    context_->hooks.updateAvailable = [&]() -> Result<bool> { return ++asked, true; };
    context_->hooks.showUpdate = [&] { ++shown; };
    BoxSeam::PushAnswer(true);
    window.OnActivated();
    const auto boxes = BoxSeam::TakeShown();
    if (disabled) {
      EXPECT_EQ(asked, 0);
      EXPECT_TRUE(boxes.empty());
    } else {
      EXPECT_EQ(asked, 1);
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, "Update available. Download it now?");
      EXPECT_EQ(shown, 1);
    }
    BoxSeam::Disable();
    BoxSeam::Enable();
    window_.reset();
    context_.reset();
  }
}

// The start-up check against a server that trickles its reply (20 s): the check ends by its
// deadline, and the scheduler runs before the check's error box, so a backup that is due
// starts while the box waits for an answer.
TEST_F(MainWindowTest, StartUpUpdateCheckNeverHoldsBackADueBackup) {
  NotFirstStart();
  Open();
  const std::string source = AddItem("due", 1, kTypeDefinedInterval, "0:00:01");
  vw::testing::FakeServer slow({vw::testing::FakeReply::Trickle("", "YES", 20ms, 20s)});
  temp_.WriteFile("data/InternetUpdate.ini",
                  "[UpdateSettings]\nHost=127.0.0.1\nPort=" + std::to_string(slow.port()) + "\n");
  UpdateWindow update(dataFolder_, nullptr, "");
  update.Workflow().Client().SetReadTimeout(20000ms);
  update.Workflow().checkOnlyDeadline = 1000ms;
  context_->hooks.updateAvailable = [&] { return update.UpdateAvailable(); };

  BoxSeam::Disable();  // a real box, answered once a run has started behind it
  const auto start = std::chrono::steady_clock::now();
  std::string boxText;
  auto runStarted = std::chrono::steady_clock::time_point::max();
  QTimer answerer;
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    boxText = box->text().toStdString();
    // A run over an empty folder can start and end between two looks: its header tells.
    if (runStarted == std::chrono::steady_clock::time_point::max() &&
        (context_->RunActive() || Count(Header(source)) > 0))
      runStarted = std::chrono::steady_clock::now();
    if (runStarted != std::chrono::steady_clock::time_point::max() ||
        std::chrono::steady_clock::now() - start > 10s)
      box->button(QMessageBox::Ok)->click();
  });
  answerer.start(20);
  window_->OnActivated();
  answerer.stop();
  context_->hooks.updateAvailable = nullptr;

  EXPECT_EQ(boxText, "Update check timed out.");
  // The deadline, the next tick and slack for a loaded machine, still far below the 20 s the
  // reply would take.
  EXPECT_LT(runStarted - start, 8s);
  ASSERT_TRUE(WaitForRunEnd());
  EXPECT_EQ(Count(Header(source)), 1);
}

// With start at log-on on, only the start from the autostart entry (which passes the flag)
// is minimized; a start from the menu shows the window.
TEST_F(MainWindowTest, StartsMinimizedOnlyWhenTheStartAsksForIt) {
  NotFirstStart();
  for (bool entry : {false, true}) {
    for (bool flag : {false, true}) {
      SCOPED_TRACE(::testing::Message() << "entry " << entry << ", flag " << flag);
      MainWindow& window = Open();
      context_->settings.startWithSystem = entry;
      window.SetStartMinimized(flag);
      window.OnActivated();
      EXPECT_EQ(window.isMinimized(), flag);
      EXPECT_TRUE(Find<QTimer>("Timer1")->isActive());
      window_.reset();
      context_.reset();
    }
  }
}

// A place saved on a larger screen (or at another scale) is pulled back onto the screen's
// free area; a size larger than that area shrinks to it.
TEST_F(MainWindowTest, SavedGeometryIsPulledOntoTheScreen) {
  const QRect area = QApplication::primaryScreen()->availableGeometry();
  struct Case {
    QRect saved, expected;
  };
  const Case cases[] = {
      {{40, 30, 700, 300}, {40, 30, 700, 300}},
      {{-500, -200, 700, 300}, {area.left(), area.top(), 700, 300}},
      {{area.right() - 100, area.bottom() - 50, 700, 300},
       {area.right() + 1 - 700, area.bottom() + 1 - 300, 700, 300}},
      {{area.left() + 10, area.top(), area.width() + 400, area.height() + 300}, area},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.saved.x() << "," << c.saved.y());
    temp_.WriteFile("data/Vaultwick.ini",
                    "[settings]\nleft=" + std::to_string(c.saved.x()) + "\ntop=" +
                        std::to_string(c.saved.y()) + "\nwidth=" + std::to_string(c.saved.width()) +
                        "\nheight=" + std::to_string(c.saved.height()) + "\n");
    MainWindow& window = Open();
    EXPECT_EQ(window.geometry(), c.expected);
    window_.reset();
    context_.reset();
  }
}

TEST_F(MainWindowTest, ExitAtStartWritesGeometryUnlessMaximized) {
  NotFirstStart();
  MainWindow& window = Open();
  window.resize(700, 300);
  window_.reset();
  context_.reset();
  const std::string ini = vw::testing::ReadFile(dataFolder_ + "Vaultwick.ini");
  EXPECT_NE(ini.find("width=700"), std::string::npos) << ini;
  EXPECT_NE(ini.find("height=300"), std::string::npos) << ini;
  EXPECT_NE(ini.find("lastbackuptime="), std::string::npos) << ini;

  MainWindow& restored = Open();
  EXPECT_EQ(restored.size(), QSize(700, 300));

  // Maximized at exit: the stored position and size stay as they were.
  restored.resize(900, 500);
  restored.setWindowState(Qt::WindowMaximized);
  ASSERT_TRUE(restored.isMaximized());
  window_.reset();
  context_.reset();
  MainWindow& again = Open();
  EXPECT_EQ(again.size(), QSize(700, 300));
}

}  // namespace
}  // namespace vw::app
