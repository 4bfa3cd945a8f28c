// vaultwick: the desktop program. One copy per user (a second start asks the running copy to
// show its window and ends); the windows are made in a fixed order (main window, about box,
// settings window, update window, changes dialog, select-backup dialog, Restore window) and
// destroyed in the reverse order at exit. Of the command line it reads --help and --version
// (program_options.h) and a request for a minimized start (start_options.h); the rest is Qt's.
#include <QApplication>
#include <QSessionManager>
#include <functional>
#include <memory>
#include <optional>

#include "app/about_box.h"
#include "app/app_context.h"
#include "app/changes_dialog.h"
#include "app/main_window.h"
#include "app/message_boxes.h"
#include "app/program_options.h"
#include "app/restore_window.h"
#include "app/select_backup_dialog.h"
#include "app/session_end_signals.h"
#include "app/settings_window.h"
#include "app/show_request.h"
#include "app/start_options.h"
#include "app/update_window.h"
#include "desktop/process_limit.h"
#include "settings/settings_store.h"
#include "util/paths.h"
#include "util/process_locale.h"

namespace vw::app {
namespace {

// A second copy: asks the running one to show its window and ends, before it shows a window,
// logs a line or writes a file.
int AskRunningCopyAndEnd(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  // The second copy ends quietly either way: the running one is there, answering or not.
  (void)AskRunningCopyToShow(ShowRequestSocketPath());
  return 0;
}

int Main(int argc, char** argv) {
  if (const std::optional<int> answered = AnswerInformationOption(argc, argv)) return *answered;

  SingleInstanceLock instance("VaultwickInstance");
  if (instance.HeldByAnother()) return AskRunningCopyAndEnd(argc, argv);
  const StartOptions options = ReadStartOptions(argc, argv);

  QApplication application(argc, argv);
  // Qt takes the user's locale for every category; the set-up shared with vaultwick-cli
  // puts it back to the one both programs use (the character set stays the user's, which
  // keyboard compose tables need).
  SetUpProcessLocale();
  QApplication::setApplicationName(kAppTitle);
  QApplication::setDesktopFileName("vaultwick");
  QApplication::setWindowIcon(AppIcon());
  // Hidden to the tray, the program goes on; it ends when the main window grants its close.
  QApplication::setQuitOnLastWindowClosed(false);

  // From here on a termination signal waits for the event loop, which ends the program as a
  // log-off does.
  std::unique_ptr<MainWindow> mainWindow;
  SessionEndSignals sessionEnd([&] {
    if (mainWindow) mainWindow->SessionEnding();
  });

  AppContext context(ChooseDataFolder(ExecutablePath()));
  mainWindow = std::make_unique<MainWindow>(context);
  mainWindow->SetStartMinimized(options.minimized);
  // A second start asks for the window (this copy holds the instance lock).
  ShowRequestServer showRequests;
  // Without the channel the program runs as well; a second start then only ends.
  (void)showRequests.Listen(ShowRequestSocketPath());
  QObject::connect(&showRequests, &ShowRequestServer::showRequested, mainWindow.get(), [&] {
    if (!mainWindow->ClosedForGood()) mainWindow->RestoreWindow();
  });
  auto about = std::make_unique<AboutBox>(mainWindow.get());
  auto settings =
      std::make_unique<SettingsWindow>(context.settings, context.store, mainWindow.get());
  auto update = std::make_unique<UpdateWindow>(context.dataFolder, mainWindow.get());
  auto changes = std::make_unique<ChangesDialog>(context.store, mainWindow.get());
  std::unique_ptr<SelectBackupDialog> selectBackup;
  selectBackup = std::make_unique<SelectBackupDialog>(
      context.settings, context.state,
      [&](const std::string& name, const std::string& source, const std::string& target) {
        // Also refused in the moments a run is active before or between its items.
        if (!context.StartBackup(name, source, target, RunOrigin::SelectBackup))
          ShowBox(selectBackup.get(), BoxKind::Warning,
                  context.RestoreActive() ? kRestoreActiveLine : kAlreadyRunning);
      },
      nullptr, mainWindow.get());
  // The dialog reads the rows through the context's copy, never the live list a worker run
  // may be stamping, and refuses a start while a run is active.
  selectBackup->SetRowsSource([&] { return context.BackupListSnapshot(); });
  selectBackup->SetRunActive([&] { return context.RunActive(); });
  // The Restore window reads the rows as the dialog does and restores nothing during a run.
  auto restore = std::make_unique<RestoreWindow>(context.settings, context.log, mainWindow.get());
  restore->SetRowsSource([&] { return context.BackupListSnapshot(); });
  restore->SetRunActive([&] { return context.RunActive(); });
  selectBackup->SetShowRestore([&] { restore->ShowWindow(); });
  about->SetUpdateWindow(update.get());
  context.RefreshBackupListSnapshot();  // the settings window has loaded the list
  QObject::connect(settings.get(), &SettingsWindow::backupListEdited, &context,
                   [&] { context.RefreshBackupListSnapshot(); });

  context.windows = {mainWindow.get(), about.get(),   settings.get(),
                     update.get(),     changes.get(), selectBackup.get()};
  context.windows.restore = restore.get();
  AppContext::WindowHooks& hooks = context.hooks;
  hooks.showAbout = [&] { about->ShowModal(); };
  hooks.showSettings = [&] { settings->ShowModal(); };
  hooks.settingsShowing = [&] { return settings->IsShowing(); };
  hooks.updateAvailable = [&] { return update->UpdateAvailable(); };
  hooks.showUpdate = [&] { update->ShowModal(); };
  hooks.showSelectBackup = [&] { selectBackup->ShowDialog(); };
  hooks.showRestore = [&] { restore->ShowWindow(); };
  hooks.restoreBusy = [&] { return restore->Busy(); };
  hooks.showChanges = [&](const std::vector<std::string>& lines) {
    return changes->ShowChanges(lines);
  };
  // The dialog's rows follow the stamps. During a run the worker may stamp the next item
  // at any moment, so the rows are copied once the run has ended.
  QObject::connect(&context, &AppContext::backupTimesSaved, selectBackup.get(), [&] {
    if (!context.RunActive()) selectBackup->UpdateContents();
  });
  QObject::connect(&context, &AppContext::runFinished, selectBackup.get(),
                   &SelectBackupDialog::UpdateContents);

  QObject::connect(mainWindow.get(), &MainWindow::closedForGood, &application,
                   &QCoreApplication::quit, Qt::QueuedConnection);
  // Log-off or shut-down: the close request aborts a run without asking. The session
  // manager (Windows: the session's end query) asks through Qt; a Linux desktop without one
  // sends SIGTERM (or SIGHUP).
  QObject::connect(&application, &QGuiApplication::commitDataRequest, mainWindow.get(),
                   [&](QSessionManager&) { mainWindow->SessionEnding(); });

  mainWindow->show();
  const int status = QApplication::exec();
  context.hooks = {};
  // The windows go in the reverse order of their making, all before the context.
  restore.reset();
  selectBackup.reset();
  changes.reset();
  update.reset();
  settings.reset();
  about.reset();
  mainWindow.reset();
  return status;
}

}  // namespace
}  // namespace vw::app

int main(int argc, char** argv) {
  return vw::app::Main(argc, argv);
}
