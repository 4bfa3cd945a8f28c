// vaultwick: the desktop program. One copy per user; the windows are made in a fixed order
// (main window, about box, settings window, update window, changes dialog, select-backup
// dialog) and destroyed in the reverse order at exit. The program reads no command line.
#include <QApplication>
#include <QSessionManager>
#include <clocale>
#include <memory>

#include "app/about_box.h"
#include "app/app_context.h"
#include "app/changes_dialog.h"
#include "app/main_window.h"
#include "app/message_boxes.h"
#include "app/select_backup_dialog.h"
#include "app/settings_window.h"
#include "app/update_window.h"
#include "desktop/process_limit.h"
#include "settings/settings_store.h"
#include "util/paths.h"

namespace vw::app {
namespace {

int Main(int argc, char** argv) {
  // A second copy ends before it shows a window, logs a line or writes a file.
  TLumo_processlimit instance("VaultwickInstance");
  if (instance.Check()) return 0;

  QApplication application(argc, argv);
  // Qt takes the user's locale for every category; numbers keep the C form (the core writes
  // its decimal comma itself), dates and times follow the user's formats.
  std::setlocale(LC_ALL, "C");
  std::setlocale(LC_TIME, "");
  QApplication::setApplicationName(kAppTitle);
  QApplication::setDesktopFileName("vaultwick");
  QApplication::setWindowIcon(AppIcon());
  // Hidden to the tray, the program goes on; it ends when the main window grants its close.
  QApplication::setQuitOnLastWindowClosed(false);

  AppContext context(ChooseDataFolder(ExecutablePath()));
  auto mainWindow = std::make_unique<TfVaultwick>(context);
  auto about = std::make_unique<Tfabout>(mainWindow.get());
  auto settings = std::make_unique<Tf_settings>(context.settings, context.store, mainWindow.get());
  auto update = std::make_unique<TF_Update>(context.dataFolder, mainWindow.get());
  auto changes = std::make_unique<Tf_changes>(context.store, mainWindow.get());
  std::unique_ptr<Tf_select_backup> selectBackup;
  selectBackup = std::make_unique<Tf_select_backup>(
      context.settings, context.state,
      [&](const std::string& name, const std::string& source, const std::string& target) {
        // Also refused in the moments a run is active before or between its items.
        if (!context.StartBackup(name, source, target, RunOrigin::SelectBackup))
          ShowBox(selectBackup.get(), BoxKind::Warning, kAlreadyRunning);
      },
      nullptr, mainWindow.get());
  about->SetUpdateWindow(update.get());
  context.RefreshBackupListSnapshot();  // the settings window has loaded the list

  context.windows = {mainWindow.get(), about.get(),   settings.get(),
                     update.get(),     changes.get(), selectBackup.get()};
  AppContext::WindowHooks& hooks = context.hooks;
  hooks.showAbout = [&] { about->ShowModal(); };
  hooks.showSettings = [&] { settings->ShowModal(); };
  hooks.settingsShowing = [&] { return settings->IsShowing(); };
  hooks.updateAvailable = [&](std::string* error) { return update->UpdateAvailable(error); };
  hooks.showUpdate = [&] { update->ShowModal(); };
  hooks.showSelectBackup = [&] { selectBackup->ShowDialog(); };
  hooks.showChanges = [&](const std::vector<std::string>& lines) {
    return changes->ShowChanges(lines);
  };
  // The dialog's rows follow each stamp; the signal arrives on the window's thread.
  QObject::connect(&context, &AppContext::backupTimesSaved, selectBackup.get(),
                   &Tf_select_backup::UpdateContents);

  QObject::connect(mainWindow.get(), &TfVaultwick::closedForGood, &application,
                   &QCoreApplication::quit, Qt::QueuedConnection);
  // Log-off or shut-down: the close request aborts a run without asking.
  QObject::connect(&application, &QGuiApplication::commitDataRequest, mainWindow.get(),
                   [&](QSessionManager&) { mainWindow->SessionEnding(); });

  mainWindow->show();
  const int status = QApplication::exec();
  context.hooks = {};
  return status;
}

}  // namespace
}  // namespace vw::app

int main(int argc, char** argv) {
  return vw::app::Main(argc, argv);
}
