#pragma once
// The objects the windows of the desktop program share for its whole life: the live settings
// and their store, the log book, the run state, the engine with its after-backup actions,
// the worker that runs backups off the window's thread, the GUI host, and the windows.
// main() builds it before the first window; every window gets a reference to it.
//
// Who touches the live settings when (no lock guards them; the rule below does):
//  - While a run is active (RunActive()), the worker thread reads them and stamps the
//    last-backup time of the item it runs. The window's thread reads the backup list only
//    through BackupListSnapshot() and writes nothing.
//  - While no run is active, only the window's thread reads and writes them. The settings
//    window is modal and opens only while no run is active, and the scheduler starts nothing
//    while it shows, so no run begins while settings are being edited.

#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "app/gui_host.h"
#include "app/run_worker.h"
#include "archive/archive_creator.h"
#include "engine/backup_engine.h"
#include "engine/run_state.h"
#include "logbook/log_book.h"
#include "settings/settings.h"
#include "settings/settings_store.h"
#include "util/result.h"

class QDialog;
class QWidget;

namespace vw::app {

class MainWindow;

// Who started a run; the failure notice is given only for the scheduler's runs.
enum class RunOrigin { BackupButton, Scheduler, SelectBackup };

// The program's icon and the logo of the header band and the about box (from the resources).
QIcon AppIcon();
QPixmap LogoPixmap(const QSize& size);

class AppContext : public QObject {
  Q_OBJECT

 public:
  // `dataFolder` as chosen by ChooseDataFolder (ends with "/"). The settings are not loaded
  // here: the settings window loads them when it is created, after the main window.
  explicit AppContext(const std::string& dataFolder);
  // Waits for a run still going (pumping events), after asking it to abort.
  ~AppContext() override;

  const std::string dataFolder;
  Settings settings;
  SettingsStore store;
  LogBook log;
  RunState state;
  GuiHost host;  // the engine's host: marshals everything to the window's thread

  // The windows, in the order main() creates them; null until made (and in tests).
  struct Windows {
    MainWindow* main = nullptr;
    QWidget* about = nullptr;
    QDialog* settings = nullptr;
    QWidget* update = nullptr;
    QDialog* changes = nullptr;
    QWidget* selectBackup = nullptr;
    QWidget* restore = nullptr;
  } windows;

  // What the main window asks of the other windows; their makers fill these in main().
  // All are called on the window's thread; unset entries do nothing (or answer as noted).
  struct WindowHooks {
    std::function<void()> showAbout;     // the about box, modal
    std::function<void()> showSettings;  // the settings window, modal
    std::function<bool()> settingsShowing;
    // The start-up question: whether a newer build exists, or the error that escaped the
    // check.
    std::function<Result<bool>()> updateAvailable;
    std::function<void()> showUpdate;        // the update window, modal
    std::function<void()> showSelectBackup;  // the select-backup dialog, not modal
    std::function<void()> showRestore;       // the Restore window, not modal
    std::function<bool()> restoreBusy;       // the Restore window is restoring files
    // The changes dialog, modal; unset answers Continue.
    std::function<ChangesAnswer(const std::vector<std::string>& lines)> showChanges;
  } hooks;

  // Runs. All on the window's thread.
  // A run job is queued or in progress (wider than state.running: it also covers the moment
  // before the worker set `running` and the gaps between the items of a Backup-button run).
  bool RunActive() const { return worker_.Busy(); }
  // The Restore window is writing into a source folder: no run starts until it has ended,
  // so no run copies a half-restored file or deletes what is being restored from.
  bool RestoreActive() const { return hooks.restoreBusy && hooks.restoreBusy(); }
  // One item (the scheduler, "Start Selected"); false when a run or a restore is active.
  bool StartBackup(const std::string& backupname, const std::string& source,
                   const std::string& target, RunOrigin origin);
  // Every row in list order (the Backup button's BackupAll); false when a run or a restore
  // is active.
  bool StartBackupAll();
  // After the current item, a Backup-button run starts no further item (the program is
  // closing and waits for the run).
  void StopAfterCurrentItem() { stopAfterItem_ = true; }
  // Pumps events until no run is active.
  void WaitForRunEnd() { worker_.WaitUntilIdle(); }

  // The backup list as last stamped: safe to read on the window's thread at any time.
  std::vector<BackupItem> BackupListSnapshot() const;
  // After the window's thread changed the live list while no run is active.
  void RefreshBackupListSnapshot();

  BackupEngine& Engine() { return engine_; }
  // One item the last run job ran, and how its run ended.
  struct ItemRun {
    std::string source, target;
    RunOutcome outcome;
  };
  // The items of the last run job in the order they ran; read them after runFinished.
  const std::vector<ItemRun>& LastRunItems() const { return lastItems_; }
  // How the last item the last run job ran ended; read it after runFinished.
  RunOutcome LastRunOutcome() const {
    return lastItems_.empty() ? RunOutcome{} : lastItems_.back().outcome;
  }

 signals:
  void runStarted(vw::app::RunOrigin origin, const QString& backupname);
  // The run has ended and every line and progress change it made has been shown.
  void runFinished();
  // A run (or the settings window) saved the backup list with a new last-backup stamp.
  void backupTimesSaved();

 private:
  bool StartJob(std::function<void()> job, RunOrigin origin, const std::string& name);
  void TakeSnapshot();  // on the thread that may write the list at this moment

  ArchiveCreator archiver_;
  BackupEngine engine_;
  RunWorker worker_;
  std::atomic<bool> stopAfterItem_{false};
  // Written by the worker; read on the window's thread only after the worker was joined.
  std::vector<ItemRun> lastItems_;
  mutable std::mutex snapshotMutex_;
  std::vector<BackupItem> snapshot_;
};

}  // namespace vw::app
