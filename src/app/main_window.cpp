#include "app/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QStringList>
#include <QTimer>
#include <optional>

#include "app/message_boxes.h"
#include "app/settings_file_notice.h"
#include "app/settings_widgets.h"
#include "app/tray_icon.h"
#include "controls/control_style.h"
#include "controls/gradient_button.h"
#include "controls/gradient_panel.h"
#include "controls/log_memo.h"
#include "controls/styled_progress_bar.h"
#include "desktop/privileges.h"
#include "engine/backup_read_capability.h"
#include "vaultwick/version.h"

namespace vw::app {
using controls::ClActiveCaption;
using controls::ClBtnFace;
using controls::ClBtnShadow;
using controls::ClWindow;
using controls::ClWindowFrame;
using controls::ConfirmColor;
using controls::GradientButton;
using controls::GradientPanel;
using controls::gsVertical;
using controls::LogMemo;
using controls::RemoveColor;
using controls::StyledProgressBar;
using controls::ToQColor;

namespace {

// The window's definition: a client area of 628 x 261 at first; with its frame the window is
// at least 640 x 200, which leaves this much client area.
constexpr int kClientWidth = 628;
constexpr int kClientHeight = 261;
constexpr int kMinClientWidth = 628;
constexpr int kMinClientHeight = 166;
constexpr int kHeaderHeight = 93;
constexpr int kBarLeft = 8;
constexpr int kBarWidth = 539;
constexpr int kBarHeight = 22;
constexpr int kButtonWidth = 67;
constexpr int kButtonHeight = 22;
constexpr int kButtonRightMargin = 8;
constexpr int kBarButtonGap = 6;  // between the bars and the buttons
constexpr int kTimerMs = 1000;
// The log pane holds the book's lines: 2500 kept, then the new one.
constexpr int kLogPaneLines = static_cast<int>(kLogBookKeepLines) + 1;

GradientButton* MakeHeaderButton(QWidget* parent, const char* name, const char* caption) {
  auto* button = new GradientButton(parent);
  button->setObjectName(name);
  button->setCaption(caption);
  button->setColor(ClBtnFace());
  button->setColorBorder(ClBtnShadow());
  button->resize(kButtonWidth, kButtonHeight);
  return button;
}

StyledProgressBar* MakeBar(QWidget* parent, const char* name) {
  auto* bar = new StyledProgressBar(parent);
  bar->setObjectName(name);
  bar->setMin(0);
  bar->setMax(100);
  // The run's bars: red to green without steps over the button-shadow colour, a window-frame
  // border and a black 16-pixel caption.
  bar->setSteps(0);
  bar->setColorStart(RemoveColor());
  bar->setColorEnd(ConfirmColor());
  bar->setColorBack(ClBtnShadow());
  bar->setColorBorder(ClWindowFrame());
  QFont captionFont = bar->font();
  captionFont.setPixelSize(16);
  bar->setFont(captionFont);
  bar->setFontColor(Qt::black);
  bar->resize(kBarWidth, kBarHeight);
  bar->hide();
  return bar;
}

QAction* AddAction(QMenu* menu, const char* name, const char* text) {
  QAction* action = menu->addAction(QString::fromUtf8(text));
  action->setObjectName(name);
  return action;
}

}  // namespace

QString WelcomeText() {
  const QStringList lines = {
      "Wellcome to Vaultwick!",
      "",
      "First thing to do on setting up this tool",
      "to backup the folders you want to have backed",
      "up periodically, open setting window by clicking",
      "on the \"settings\" button on top of the main window.",
      "",
      "Next, open tab for locations to define the folders",
      "you want to backup and where. After done, just check",
      "that all the checks are what you want",
      "and you're ready to allow VWK to do it's job.",
      "",
      "To test backup settings, you may click on \"backup\"",
      "button on the top. For any additional questions you may have,",
      QString("visit web site at ") + QString::fromUtf8(build::kProductUrl),
  };
  return lines.join(QChar('\r'));
}

MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QWidget(parent),
      context_(context),
      // The item runs on the run worker; its outcome reaches the window when the run has
      // finished.
      scheduler_(
          tickRows_, context_.host, context_.state, *this,
          [this](const std::string& name, const std::string& source, const std::string& target) {
            context_.StartBackup(name, source, target, RunOrigin::Scheduler);
            return RunOutcome{};
          }) {
  setObjectName("TfVaultwick");
  setWindowIcon(AppIcon());
  setAutoFillBackground(true);
  QPalette look = palette();
  look.setColor(QPalette::Window, Qt::white);
  setPalette(look);
  resize(kClientWidth, kClientHeight);
  setMinimumSize(kMinClientWidth, kMinClientHeight);

  BuildControls();
  BuildMenus();

  // The decimal comma is the core's own (its number texts never use the locale); the data
  // folder and the settings file are the context's.
  firstStartup_ = context_.store.FirstStart();
  RestoreGeometry();

  context_.host.SetView(this);
  context_.host.SetCaption(kAppTitle);
  context_.host.SetApplicationTitle(kAppTitle);
  context_.RefreshBackupListSnapshot();

  connect(&context_, &AppContext::runStarted, this, &MainWindow::OnRunStarted);
  connect(&context_, &AppContext::runFinished, this, &MainWindow::OnRunFinished);
  if (!context_.windows.main) context_.windows.main = this;
}

MainWindow::~MainWindow() {
  disconnect(&context_, nullptr, this, nullptr);
  timer_->stop();
  if (context_.RunActive()) {
    context_.state.RequestAbort(AbortCause::System);
    context_.WaitForRunEnd();
  }
  WriteGeometry();
  context_.host.SetView(nullptr);
  if (context_.windows.main == this) context_.windows.main = nullptr;
}

void MainWindow::BuildControls() {
  header_ = new GradientPanel(this);
  header_->setObjectName("Lumo_gradient1");
  header_->setColorStart(ClActiveCaption());
  header_->setColorEnd(ClWindow());
  header_->setGradientStyle(gsVertical);

  logo_ = new QLabel(header_);
  logo_->setObjectName("Image1");
  logo_->setPixmap(LogoPixmap(QSize(280, 70)));
  logo_->setGeometry(kBarLeft, (kHeaderHeight - 70) / 2, 280, 70);

  overallBar_ = MakeBar(header_, "Lumo_progressbar1");
  fileBar_ = MakeBar(header_, "Lumo_progressbar2");

  // Captions with mnemonics: Alt+A, Alt+B, Alt+S, Alt+T, Alt+P.
  aboutButton_ = MakeHeaderButton(header_, "AboutButton", "&About");
  backupButton_ = MakeHeaderButton(header_, "BackupButton", "&Backup");
  settingsButton_ = MakeHeaderButton(header_, "SettingsButton", "&Settings");
  abortButton_ = MakeHeaderButton(header_, "AbortButton", "Abor&t");
  abortButton_->hide();  // the Settings button holds the place outside a run
  pauseButton_ = MakeHeaderButton(header_, "PauseButton", "&Pause");

  connect(aboutButton_, &GradientButton::clicked, this, &MainWindow::AboutClicked);
  connect(backupButton_, &GradientButton::clicked, this, &MainWindow::BackupClicked);
  connect(settingsButton_, &GradientButton::clicked, this, &MainWindow::SettingsClicked);
  connect(abortButton_, &GradientButton::clicked, this, &MainWindow::AbortClicked);
  connect(pauseButton_, &GradientButton::clicked, this, &MainWindow::PauseClicked);

  logPane_ = new LogMemo(this);
  logPane_->setObjectName("Lumo_memo1");
  logPane_->setReadOnly(true);
  logPane_->setMaxLines(kLogPaneLines);

  // Shown along the bottom, so the schedule's next step is always in sight.
  status_ = new QLabel("---", this);
  status_->setObjectName("Label2");
  status_->setAlignment(Qt::AlignCenter);

  timer_ = new QTimer(this);
  timer_->setObjectName("Timer1");
  timer_->setInterval(kTimerMs);
  connect(timer_, &QTimer::timeout, this, &MainWindow::Tick);

  LayOut();
}

void MainWindow::BuildMenus() {
  logMenu_ = new QMenu(this);
  logMenu_->setObjectName("PopupMenu2");
  connect(AddAction(logMenu_, "ClearVisibleLog1", "Clear Visible Log"), &QAction::triggered, this,
          &MainWindow::ClearVisibleLogClicked);
  connect(AddAction(logMenu_, "SelectBackuptoStart1", "Select Backup to Start"),
          &QAction::triggered, this, &MainWindow::SelectBackupToStartClicked);
  connect(AddAction(logMenu_, "RestoreFiles2", "Restore files…"), &QAction::triggered, this,
          &MainWindow::RestoreFilesClicked);
  AddAction(logMenu_, "Cancel1", "Cancel");  // closes the menu

  logPane_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(logPane_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ShowLogPaneMenu(logPane_->viewport(), at); });
  backupButton_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(backupButton_, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { ShowLogPaneMenu(backupButton_, at); });

  trayMenu_ = new QMenu(this);
  trayMenu_->setObjectName("PopupMenu1");
  AddAction(trayMenu_, "Vaultwick1", "Vaultwick")->setEnabled(false);  // the menu's title
  trayMenu_->addSeparator()->setObjectName("N1");
  // Named apart from "Restore files…" below, which restores files and not the window.
  connect(AddAction(trayMenu_, "Restore1", "Show Vaultwick"), &QAction::triggered, this,
          &MainWindow::RestoreWindow);
  // The schedule can be held and a backup started from the tray, without the window.
  backupNow_ = AddAction(trayMenu_, "BackupNow1", "Backup Now");
  connect(backupNow_, &QAction::triggered, this, &MainWindow::TrayBackupNowClicked);
  pauseItem_ = AddAction(trayMenu_, "Pause1", "Pause");
  connect(pauseItem_, &QAction::triggered, this, &MainWindow::TrayPauseClicked);
  connect(AddAction(trayMenu_, "RestoreFiles1", "Restore files…"), &QAction::triggered, this,
          &MainWindow::RestoreFilesClicked);
  connect(trayMenu_, &QMenu::aboutToShow, this, &MainWindow::UpdateTrayMenu);
  AddAction(trayMenu_, "Cancel2", "Cancel");
  trayMenu_->addSeparator()->setObjectName("N2");
  connect(AddAction(trayMenu_, "Exit1", "Exit"), &QAction::triggered, this,
          &MainWindow::ExitClicked);

  tray_ = new TrayIcon(this);
  tray_->setIcon(AppIcon());
  tray_->setHint(kAppTitle);
  tray_->setPopupMenu(trayMenu_);
  connect(tray_, &TrayIcon::clicked, this, &MainWindow::RestoreWindow);
}

void MainWindow::ShowLogPaneMenu(QWidget* from, const QPoint& at) {
  logMenu_->popup(from->mapToGlobal(at));
}

void MainWindow::LayOut() {
  const int w = width();
  const int h = height();
  header_->setGeometry(0, 0, w, kHeaderHeight);
  const int x = w - kButtonWidth - kButtonRightMargin;
  // The bars follow the window's width (539 wide at the designed size).
  const int barWidth = std::max(kButtonWidth, x - kBarButtonGap - kBarLeft);
  overallBar_->setGeometry(kBarLeft, 20, barWidth, kBarHeight);
  fileBar_->setGeometry(kBarLeft, 20 + kBarHeight + 6, barWidth, kBarHeight);
  aboutButton_->move(x, 1);
  backupButton_->move(x, 1 + kButtonHeight + 1);
  settingsButton_->move(x, 1 + 2 * (kButtonHeight + 1));
  abortButton_->move(x, 1 + 2 * (kButtonHeight + 1));
  pauseButton_->move(x, kHeaderHeight - kButtonHeight);
  const int statusHeight = status_->fontMetrics().height() + 4;
  logPane_->setGeometry(0, kHeaderHeight, w, std::max(0, h - kHeaderHeight - statusHeight));
  status_->setGeometry(0, h - statusHeight, w, statusHeight);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

void MainWindow::RestoreGeometry() {
  const std::optional<MainWindowGeometry> saved =
      context_.store.ReadMainWindowGeometry({x(), y(), width(), height()});
  if (!saved) {
    // A first start: in the middle of the screen, where the welcome box then appears over it
    // (a window the desktop has not placed yet would leave the box at the screen's corner).
    move(PlaceOver(nullptr, size()));
    return;
  }
  lastBackupTime_ = saved->lastBackupTime;
  const WindowRect& rect = saved->rect;
  // Saved on a larger screen or at another scale, it could open partly out of reach.
  const QRect kept = KeptOnScreen(QRect(rect.left, rect.top, rect.width, rect.height),
                                  QSize(kMinClientWidth, kMinClientHeight));
  move(kept.topLeft());
  resize(kept.size());
}

void MainWindow::WriteGeometry() {
  std::optional<WindowRect> rect;
  if (!isMaximized()) rect = WindowRect{x(), y(), width(), height()};
  // Written as the program ends; a refused write loses only the window's place, not worth a
  // box then.
  (void)context_.store.WriteMainWindowGeometry(
      rect, context_.store.LastBackupTimeToWrite(lastBackupTime_));
}

bool MainWindow::Ask(const char* text) {
  return ShowBox(this, BoxKind::Confirmation, QString::fromUtf8(text));
}

// ---- Activation -------------------------------------------------------------------------

bool MainWindow::event(QEvent* event) {
  if (event->type() == QEvent::WindowActivate) {
    QTimer::singleShot(0, this, &MainWindow::OnActivated);
  }
  return QWidget::event(event);
}

void MainWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // A desktop may refuse the focus to a program started at log-on; the start-up steps must
  // not wait for an activation that never comes.
  if (firstActivation_) QTimer::singleShot(0, this, &MainWindow::OnActivated);
}

void MainWindow::OnActivated() {
  if (activating_) return;  // a box below re-activates the window
  activating_ = true;
  struct Leave {
    bool& flag;
    ~Leave() { flag = false; }
  } leave{activating_};

  if (firstStartup_ && !welcomeShown_) {
    welcomeShown_ = true;
    ShowBox(this, BoxKind::Information, WelcomeText());
  }
  if (!firstActivation_) return;
  firstActivation_ = false;

  ShowSettingsFileReport(this, context_.store);
  context_.log.Add("Vaultwick Started.");
#ifdef _WIN32
  // The security privilege, then the backup privilege; a line for each that failed.
  for (const std::string& line : EnableStartupPrivileges()) context_.log.Add(line);
#else
  // Owners and permission bits are read with the files themselves: the backup read
  // capability is the only one a run needs.
  // The start-up line is a fixed text; the reason stays out of it.
  if (!EnableBackupReadCapability().ok()) context_.log.Add("- Failed to set backup privileges.");
#endif

  // The check ends by its own deadline; the scheduler starts before any of its boxes, which
  // may wait for an answer long after a backup fell due (a start at log-on, nobody there).
  if (!context_.settings.disableUpdateCheck && context_.hooks.updateAvailable) {
    const Result<bool> available = context_.hooks.updateAvailable();
    timer_->start();
    if (!available.ok()) {
      ShowBox(this, BoxKind::Error, QString::fromStdString(available.error()));
    } else if (available.value() && Ask(kUpdateQuestion) && context_.hooks.showUpdate) {
      context_.hooks.showUpdate();
    }
  }

  // Only the start at log-on (the autostart entry passes the flag) is minimized; a start from
  // the menu shows the window.
  if (startMinimized_) setWindowState(windowState() | Qt::WindowMinimized);
  if (!timer_->isActive()) timer_->start();
}

// ---- Closing ------------------------------------------------------------------------------

bool MainWindow::ConfirmClose() {
  if (shuttingDown_) {
    context_.state.RequestAbort(AbortCause::System);  // log-off: the run fails, not ended by hand
    context_.state.abort = true;
    return true;
  }
  if (!Ask(kCloseQuestion)) {
    setWindowState(windowState() | Qt::WindowMinimized);
    return false;
  }
  // The user asked to end the program, not to skip the backup: the stopped run counts as
  // failed, so its item is tried again at the next start.
  if (!context_.settings.ignoreCloseBackup) context_.state.RequestAbort(AbortCause::System);
  return true;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  if (!closing_) {
    if (!ConfirmClose()) {
      event->ignore();
      return;
    }
    if (context_.RunActive()) {
      // The run goes on (stopped by the abort when one was given); the program ends when it
      // has ended, without asking again.
      closeWhenRunEnds_ = true;
      context_.StopAfterCurrentItem();
      ShowWaitingForRun();
      event->ignore();
      return;
    }
  }
  closing_ = true;
  closedForGood_ = true;
  timer_->stop();
  event->accept();
  emit closedForGood();
}

void MainWindow::ExitClicked() {
  close();
}

void MainWindow::SessionEnding() {
  shuttingDown_ = true;
  close();
}

// ---- Commands -----------------------------------------------------------------------------

void MainWindow::BackupClicked() {
  if (context_.state.running || context_.RunActive()) {
    context_.log.Add(kBackupActiveLine);
    return;
  }
  if (context_.RestoreActive()) {
    context_.log.Add(kRestoreActiveLine);
    return;
  }
  context_.state.abort = false;
  context_.StartBackupAll();
}

void MainWindow::PauseClicked() {
  context_.state.paused = !context_.state.paused;
  UpdateTrayMenu();
}

void MainWindow::TrayBackupNowClicked() {
  // The settings window edits what a run reads; while it shows, nothing starts.
  if (SettingsWindowShowing()) return;
  BackupClicked();
}

void MainWindow::TrayPauseClicked() {
  PauseClicked();
}

void MainWindow::UpdateTrayMenu() {
  backupNow_->setEnabled(!SettingsWindowShowing());
  pauseItem_->setText(context_.state.paused ? "Resume" : "Pause");
}

void MainWindow::AbortClicked() {
  context_.state.RequestAbort(AbortCause::User);
}

void MainWindow::SettingsClicked() {
  // The button hides during a run; a click that slips in then opens nothing, since the
  // settings window edits what the run reads.
  if (context_.RunActive() || !context_.hooks.showSettings) return;
  context_.hooks.showSettings();
  context_.RefreshBackupListSnapshot();
}

void MainWindow::AboutClicked() {
  if (context_.hooks.showAbout) context_.hooks.showAbout();
}

void MainWindow::SelectBackupToStartClicked() {
  if (context_.hooks.showSelectBackup) context_.hooks.showSelectBackup();
}

void MainWindow::RestoreFilesClicked() {
  if (context_.hooks.showRestore) context_.hooks.showRestore();
}

void MainWindow::ClearVisibleLogClicked() {
  context_.log.Clear();
  logPane_->clear();
}

void MainWindow::RestoreWindow() {
  tray_->Restore();
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
  BringModalDialogsBack();
}

void MainWindow::BringModalDialogsBack() {
  // A modal dialog of this window (the settings window, a box) takes every click; the desktop
  // minimized it along with the window, and left where it is it would leave the window deaf.
  const auto ownedHere = [this](const QWidget* widget) {
    for (const QWidget* owner = widget->parentWidget(); owner; owner = owner->parentWidget())
      if (owner == this) return true;
    return false;
  };
  QWidget* top = nullptr;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (!widget->isVisible() || !widget->isModal() || !ownedHere(widget)) continue;
    widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
    widget->raise();
    top = widget;
  }
  if (QWidget* modal = QApplication::activeModalWidget()) top = modal;
  if (top && top != this) top->activateWindow();
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowTitleChange)
    context_.host.NoteCaption(windowTitle().toStdString());
  if (event->type() != QEvent::WindowStateChange) return;
  const auto* change = static_cast<QWindowStateChangeEvent*>(event);
  const bool wasMinimized = change->oldState() & Qt::WindowMinimized;
  if (isMinimized() && !wasMinimized) {
    // Hidden to the tray once the minimizing is done.
    QTimer::singleShot(0, this, [this] {
      if (isMinimized()) tray_->Minimize();
    });
  } else if (!isMinimized() && wasMinimized) {
    tray_->Restore();
  }
}

// ---- The tick -----------------------------------------------------------------------------

void MainWindow::Tick() {
  // Between the items of a Backup-button run, and before the worker has set `running`, the
  // run is active all the same: the display stays as it is and nothing starts.
  if (context_.RunActive() && !context_.state.running) return;
  // The settings window holds the schedule; the status says so rather than freezing.
  if (!context_.RunActive() && SettingsWindowShowing()) {
    context_.host.SetStatusText(kWaitingForSettings);
    SetTrayHint(TrayHint(kWaitingForSettings));
    return;
  }
  // A due item waits for the restore; the schedule's own status returns with the next tick.
  if (!context_.RunActive() && !SettingsWindowShowing() && context_.RestoreActive()) {
    context_.host.SetStatusText(kWaitingForRestore);
    SetTrayHint(TrayHint(kWaitingForRestore));
    return;
  }
  // Copied only when changed: a copy of a long list costs more than the tick's own work.
  if (!context_.RunActive() && tickRows_.backupList != context_.settings.backupList)
    tickRows_.backupList = context_.settings.backupList;
  scheduler_.Tick();
  if (closeWhenRunEnds_) ShowWaitingForRun();
}

void MainWindow::ShowWaitingForRun() {
  std::string name = context_.state.ActiveBackupName();
  if (name.empty()) name = runName_;
  const std::string status = kWaitingForRunBefore + name + kWaitingForRunAfter;
  context_.host.SetStatusText(status);
  SetTrayHint(TrayHint(status));
}

void MainWindow::ShowFailureNotice(const std::string& notice) {
  // A message from the tray icon where the desktop shows one, whether the window is
  // minimized or not; else the status line keeps it in sight.
  if (tray_->ShowNotice(kAppTitle, QString::fromStdString(notice))) return;
  // The status the run left behind goes; the next tick puts the schedule's after the notice.
  statusNotice_ = notice;
  status_->setText(QString::fromStdString(notice));
}

bool MainWindow::SettingsWindowShowing() const {
  if (context_.hooks.settingsShowing) return context_.hooks.settingsShowing();
  return context_.windows.settings && context_.windows.settings->isVisible();
}

int MainWindow::OverallPosition() const {
  return context_.host.OverallPosition();
}

void MainWindow::ShowRunButtons(bool running) {
  abortButton_->setVisible(running);
  settingsButton_->setVisible(!running);
  logo_->setVisible(!running);
}

void MainWindow::SetPauseButtonVisible(bool visible) {
  pauseButton_->setVisible(visible);
}

void MainWindow::SetPauseButtonColour(Rgb endColour) {
  pauseButton_->setGradientEnd(ToQColor(endColour));
}

void MainWindow::SetAbortButtonColour(Rgb endColour) {
  abortButton_->setGradientEnd(ToQColor(endColour));
}

void MainWindow::SetStatusColour(Rgb colour) {
  QPalette look = status_->palette();
  look.setColor(QPalette::WindowText, ToQColor(colour));
  status_->setPalette(look);
}

void MainWindow::SetTrayHint(const std::string& hint) {
  if (!context_.state.running) {
    tray_->setHint(QString::fromStdString(hint));
    return;
  }
  const int percent =
      filesProgress_.Update(context_.state.ActiveBackupName(), context_.host.OverallCaption(),
                            context_.host.OverallPosition());
  tray_->setHint(QString::fromStdString(HintWithFilesPercent(hint, percent)));
}

// ---- What the run reports -----------------------------------------------------------------

void MainWindow::ShowBar(ProgressBar which, const BarState& state) {
  StyledProgressBar* bar = which == ProgressBar::Overall ? overallBar_ : fileBar_;
  bar->setPosition(state.position);
  bar->setCaption(QString::fromStdString(state.caption));
  bar->setVisible(state.visible);
}

void MainWindow::ShowCaption(const std::string& caption) {
  setWindowTitle(QString::fromStdString(caption));
}

void MainWindow::ShowApplicationTitle(const std::string& title) {
  // The window's title is the desktop's task entry already; the title is kept for the tray.
  applicationTitle_ = QString::fromStdString(title);
}

void MainWindow::ShowStatusText(const std::string& text) {
  statusText_ = text;
  const std::string shown = statusNotice_.empty() ? text : statusNotice_ + " " + text;
  status_->setText(QString::fromStdString(shown));
}

void MainWindow::AppendLogLines(const std::vector<std::string>& lines) {
  QStringList text;
  text.reserve(static_cast<qsizetype>(lines.size()));
  for (const std::string& line : lines) text.push_back(QString::fromStdString(line));
  logPane_->appendPlainText(text.join(QChar('\n')));
  logPane_->ScrollToBottom();
}

void MainWindow::OnRunStarted(RunOrigin origin, const QString& backupname) {
  runName_ = backupname.toStdString();
  filesProgress_.Reset();
  scheduledRun_ = origin == RunOrigin::Scheduler;
  if (!statusNotice_.empty()) {
    statusNotice_.clear();
    ShowStatusText(statusText_);
  }
}

void MainWindow::OnRunFinished() {
  // Whoever started them, the items tell the schedule how their runs ended: a failed item
  // would otherwise be due again at once (its stamp went back) and fail every second.
  for (const AppContext::ItemRun& item : context_.LastRunItems())
    scheduler_.RunEnded(item.source, item.target, item.outcome.verdict);
  if (scheduledRun_) {
    scheduledRun_ = false;
    const std::optional<std::string> notice = FailureNotice(runName_, context_.LastRunOutcome());
    if (notice) ShowFailureNotice(*notice);
  }
  if (closeWhenRunEnds_) {
    closeWhenRunEnds_ = false;
    closing_ = true;
    close();
  }
}

}  // namespace vw::app
