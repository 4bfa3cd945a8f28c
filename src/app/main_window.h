#pragma once
// MainWindow: the main window. A header band with the logo, the two progress bars and the
// About, Backup, Settings/Abort and Pause buttons; the log pane below; the status line along
// the bottom; the scheduler's once-a-second timer (Timer1); the tray icon (its hint with the
// run's progress) and the two menus. Backups run on a worker thread (AppContext); the window only
// shows what they report and answers their boxes.

#include <QString>
#include <QWidget>
#include <string>

#include "app/app_context.h"
#include "app/gui_host.h"
#include "app/run_progress_hint.h"
#include "app/tray_failure_notice.h"
#include "schedule/scheduler.h"
#include "util/datetime.h"

class QAction;
class QLabel;
class QMenu;
class QTimer;

namespace vw::controls {
class GradientPanel;
class GradientButton;
class LogMemo;
class StyledProgressBar;
}  // namespace vw::controls

namespace vw::app {

class TrayIcon;

inline constexpr const char* kAppTitle = "Vaultwick";
inline constexpr const char* kCloseQuestion = "Are you sure to close Vaultwick?";
inline constexpr const char* kBackupActiveLine = "Cannot start backup while backup is active.";
inline constexpr const char* kUpdateQuestion = "Update available. Download it now?";
// The status after Yes to the close question while a run goes on (the item's name between).
inline constexpr const char* kWaitingForRunBefore = "Waiting for the backup of ";
inline constexpr const char* kWaitingForRunAfter = " to end";
// While the Restore window restores: the Backup button's line (also the select-backup
// dialog's box) and the status line of a tick that starts nothing.
inline constexpr const char* kRestoreActiveLine = "Cannot start backup while a restore is running.";
inline constexpr const char* kWaitingForRestore = "Waiting for the restore to end";
// The status of a tick while the settings window is open (nothing starts then).
inline constexpr const char* kWaitingForSettings =
    "Scheduled backups wait for the Settings window to close.";
// The welcome box on a first start (lines joined by "\r").
QString WelcomeText();

class MainWindow : public QWidget, public GuiHostView, public SchedulerView {
  Q_OBJECT

 public:
  // The data folder and the settings file are the context's; the geometry is restored here.
  explicit MainWindow(AppContext& context, QWidget* parent = nullptr);
  // Writes the geometry (unless maximized) and lastbackuptime.
  ~MainWindow() override;

  // Handlers, public for the tray, the menus and tests.
  // Each activation: the welcome box on a first start; the first one also runs the start-up
  // steps (start line, backup capability, update question, minimizing, the timer).
  void OnActivated();
  // The close request: true when the window may close (asks, and aborts a run as set up).
  bool ConfirmClose();
  void BackupClicked();
  void PauseClicked();
  void AbortClicked();
  void SettingsClicked();
  void AboutClicked();
  void SelectBackupToStartClicked();
  void RestoreFilesClicked();  // the Restore window (tray and log pane menus)
  void ClearVisibleLogClicked();
  void ExitClicked();
  // The tray menu's "Backup Now" (the Backup button's command) and "Pause"/"Resume".
  void TrayBackupNowClicked();
  void TrayPauseClicked();
  // The scheduler's once-a-second tick.
  void Tick();
  // The scheduler behind the tick (tests set its clock).
  Scheduler& ItemScheduler() { return scheduler_; }
  // The session is ending (log-off or shut-down): sets shuttingdown and asks to close.
  void SessionEnding();

  // The start asked for a minimized window (the autostart entry's start): the first
  // activation minimizes it.
  void SetStartMinimized(bool minimized) { startMinimized_ = minimized; }

  bool FirstStartup() const { return firstStartup_; }
  bool ShuttingDown() const { return shuttingDown_; }
  // The close request was granted and no run holds the program: it may end now.
  bool ClosedForGood() const { return closedForGood_; }
  QString ApplicationTitle() const { return applicationTitle_; }
  TrayIcon& Tray() { return *tray_; }

  // GuiHostView
  QWidget* BoxParent() override { return this; }
  void RestoreWindow() override;
  void ShowBar(ProgressBar which, const BarState& state) override;
  void ShowCaption(const std::string& caption) override;
  void ShowApplicationTitle(const std::string& title) override;
  void ShowStatusText(const std::string& text) override;
  void AppendLogLines(const std::vector<std::string>& lines) override;

  // SchedulerView
  bool SettingsWindowShowing() const override;
  int OverallPosition() const override;
  void ShowRunButtons(bool running) override;
  void SetPauseButtonVisible(bool visible) override;
  void SetPauseButtonColour(Rgb endColour) override;
  void SetAbortButtonColour(Rgb endColour) override;
  void SetStatusColour(Rgb colour) override;
  void SetTrayHint(const std::string& hint) override;

 signals:
  // The program may end (main() quits the event loop).
  void closedForGood();

 protected:
  bool event(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  void BuildMenus();
  void LayOut();
  void RestoreGeometry();
  void BringModalDialogsBack();
  void WriteGeometry();
  bool Ask(const char* text);
  void OnRunStarted(RunOrigin origin, const QString& backupname);
  void OnRunFinished();
  void ShowLogPaneMenu(QWidget* from, const QPoint& at);
  void UpdateTrayMenu();
  void ShowWaitingForRun();
  void ShowFailureNotice(const std::string& notice);

  AppContext& context_;
  Settings tickRows_;  // the backup list the tick decides on, copied while no run is active
  Scheduler scheduler_;

  bool firstActivation_ = true;
  bool startMinimized_ = false;
  bool firstStartup_ = false;
  bool welcomeShown_ = false;
  bool shuttingDown_ = false;
  bool closeWhenRunEnds_ = false;
  bool closedForGood_ = false;
  bool closing_ = false;  // the granted close is being carried out
  bool activating_ = false;
  DayNumber lastBackupTime_ = 0;
  QString applicationTitle_;
  bool scheduledRun_ = false;
  std::string runName_;  // the name the run started under (empty for the Backup button)
  // Without a tray to show it, a failed scheduled run's notice stands in the status line,
  // before the status, until the next run starts.
  std::string statusNotice_;
  std::string statusText_;  // the status as last set, without the notice
  FilesProgress filesProgress_;

  controls::GradientPanel* header_ = nullptr;  // Lumo_gradient1
  QLabel* logo_ = nullptr;                     // Image1
  controls::StyledProgressBar* overallBar_ = nullptr;
  controls::StyledProgressBar* fileBar_ = nullptr;
  controls::GradientButton* aboutButton_ = nullptr;
  controls::GradientButton* backupButton_ = nullptr;
  controls::GradientButton* settingsButton_ = nullptr;
  controls::GradientButton* abortButton_ = nullptr;
  controls::GradientButton* pauseButton_ = nullptr;
  controls::LogMemo* logPane_ = nullptr;  // Lumo_memo1
  QLabel* status_ = nullptr;              // Label2
  QTimer* timer_ = nullptr;               // Timer1
  QMenu* trayMenu_ = nullptr;             // PopupMenu1
  QAction* backupNow_ = nullptr;          // BackupNow1
  QAction* pauseItem_ = nullptr;          // Pause1
  QMenu* logMenu_ = nullptr;              // PopupMenu2
  TrayIcon* tray_ = nullptr;
};

}  // namespace vw::app
