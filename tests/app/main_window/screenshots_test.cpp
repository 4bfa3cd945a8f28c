// Renders the screenshots of the README: the main window idle (with the status line counting
// down to a failed item's retry and the keyboard's focus frame on the Backup button) and
// during a run, each tab of the settings window, the Restore window, the update window and
// the about box. Runs only when VW_SCREENSHOT_DIR names the folder for the images
// (scripts/screenshots.sh sets it).
#include <QApplication>
#include <QComboBox>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "app/about_box.h"
#include "app/app_context.h"
#include "app/main_window.h"
#include "app/message_boxes.h"
#include "app/restore_window.h"
#include "app/settings_window.h"
#include "app/update_window.h"
#include "app/version_tree.h"
#include "common/temp_dir.h"
#include "engine/versions/version_stamp.h"
#include "engine/versions/versions_place.h"
#include "settings/backup_items.h"
#include "util/datetime.h"

namespace vw::app {
namespace {

void Save(QWidget& widget, const std::string& folder, const char* name) {
  QApplication::processEvents();
  const QString file = QString::fromStdString(folder + "/" + name + ".png");
  EXPECT_TRUE(widget.grab().save(file)) << file.toStdString();
}

TEST(Screenshots, RenderWindows) {
  const char* folder = std::getenv("VW_SCREENSHOT_DIR");
  if (!folder) GTEST_SKIP() << "set VW_SCREENSHOT_DIR to render the screenshots";
  const std::string out = folder;
  BoxSeam::Enable();

  vw::testing::TempDir temp;
  const std::string data = temp.MakeDir("data") + "/";
  temp.WriteFile("data/Vaultwick.ini", "[settings]\n");
  AppContext context(data);
  context.settings.showChanged = true;
  context.settings.showActions = true;
  const char* items[] = {"Documents", "Photos", "Projects"};
  for (const char* item : items) {
    const std::string name = item;
    const std::string source = temp.MakeDir("home/alex/" + name);
    for (int i = 0; i < 40; ++i)
      temp.WriteFile("home/alex/" + name + "/file" + std::to_string(i) + ".txt",
                     std::string(1000 + 97 * i, 'x'));
    const std::string target = temp.MakeDir("backup/" + name);
    const char* interval = name == "Projects" ? "24:00:00" : kDefaultInterval;
    context.settings.backupList.push_back(
        BackupItem({source, target, kTypeDefinedInterval, interval}, DateTimeToText(Now() - 2)));
  }

  // Projects, due daily, has lost its backup drive: its runs fail (the schedule's first tick
  // starts it), and the status counts down to its retry.
  std::filesystem::remove_all(temp.path() + "/backup/Projects");

  MainWindow window(context);
  window.resize(760, 420);
  window.show();
  ASSERT_TRUE(
      QTest::qWaitFor([&] { return window.findChild<QTimer*>("Timer1")->isActive(); }, 10000));
  window.Tick();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !context.RunActive(); }, 60000));

  // One run to fill the log, then the window during the next one, caught at its review.
  int reviews = 0;
  context.hooks.showChanges = [&](const std::vector<std::string>&) {
    if (++reviews == 3) {  // Documents in the second run
      window.Tick();
      Save(window, out, "main-window-run");
    }
    return ChangesAnswer::Continue;
  };
  window.BackupClicked();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !context.RunActive(); }, 60000));
  temp.WriteFile("home/alex/Documents/new-report.txt", "new");
  window.BackupClicked();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !context.RunActive(); }, 60000));
  window.Tick();
  // Reached by the keyboard: the focus frame shows on the Backup button.
  window.activateWindow();
  (void)QTest::qWaitForWindowActive(&window, 2000);  // without a window manager it may not be
  window.findChild<QWidget*>("BackupButton")->setFocus(Qt::TabFocusReason);
  Save(window, out, "main-window");

  SettingsWindow settings(context.settings, context.store, &window, false);
  settings.ShowLiveSettings();
  settings.show();
  auto* pages = settings.findChild<QTabWidget*>();
  ASSERT_NE(pages, nullptr);
  const char* tabs[] = {"settings-general", "settings-filtering", "settings-after-backup",
                        "settings-logging", "settings-misc"};
  for (int i = 0; i < pages->count() && i < 5; ++i) {
    pages->setCurrentIndex(i);
    Save(settings, out, tabs[i]);
  }
  settings.hide();

  // Two runs kept older copies of Documents' files: the window shows the newer one's.
  const std::string documents = temp.path() + "/home/alex/Documents";
  const VersionsPlace place = VersionsPlaceOf(documents, temp.path() + "/backup/Documents", false);
  for (int days : {3, 1}) {
    const std::string run = place.Versions() + "/" + VersionStampText(Now() - days);
    for (int i : {2, 5, 7})
      temp.WriteFile(run.substr(temp.path().size() + 1) + "/file" + std::to_string(i) + ".txt",
                     std::string(800 + 31 * i * days, 'x'));
  }
  RestoreWindow restore(context.settings, context.log, &window);
  restore.resize(640, 460);
  restore.ShowWindow();
  auto* versions = restore.findChild<QComboBox*>("VersionCombo");
  ASSERT_NE(versions, nullptr);
  versions->setCurrentIndex(1);
  for (const char* name : {"file2.txt", "file5.txt"})
    if (QTreeWidgetItem* item = restore.tree()->FindPath(name)) item->setSelected(true);
  Save(restore, out, "restore-window");
  restore.hide();

  UpdateWindow update(data, &window);
  update.show();
  QTest::qWait(3000);  // the check against the configured server ends (or fails) by then
  Save(update, out, "update-window");
  update.hide();

  AboutBox about(&window, &update);
  about.show();
  Save(about, out, "about-box");
  about.hide();
  BoxSeam::Disable();
}

}  // namespace
}  // namespace vw::app
