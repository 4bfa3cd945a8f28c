// The tray icon: it appears only with a picture (no warning from the notification area at
// start), and it stays for as long as the program runs once there is a notification area.
#include <QApplication>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTest>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_context.h"
#include "app/main_window.h"
#include "app/message_boxes.h"
#include "app/tray_icon.h"
#include "common/temp_dir.h"

namespace vw::app {
namespace {

std::vector<std::string>& Messages() {
  static std::vector<std::string> messages;
  return messages;
}

void Collect(QtMsgType, const QMessageLogContext&, const QString& text) {
  Messages().push_back(text.toStdString());
}

// Qt's messages while it lives.
class CapturedMessages {
 public:
  CapturedMessages() : previous_(qInstallMessageHandler(Collect)) { Messages().clear(); }
  ~CapturedMessages() { qInstallMessageHandler(previous_); }
  CapturedMessages(const CapturedMessages&) = delete;
  CapturedMessages& operator=(const CapturedMessages&) = delete;

 private:
  QtMessageHandler previous_;
};

QSystemTrayIcon* ShownIcon(TrayIcon& tray) {
  auto* icon = tray.findChild<QSystemTrayIcon*>("Lumo_trayicon1Icon");
  return icon && icon->isVisible() ? icon : nullptr;
}

QIcon SomePicture() {
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::darkGreen);
  return QIcon(pixmap);
}

TEST(TrayIcon, AppearsOnlyWithAPictureAndWithoutAWarning) {
  ASSERT_TRUE(QApplication::windowIcon().isNull());
  QWidget owner;
  CapturedMessages captured;
  auto* tray = new TrayIcon(&owner);
  // A notification area is there before the owner has handed over the picture.
  tray->SetAvailability([] { return true; });
  EXPECT_EQ(ShownIcon(*tray), nullptr);
  tray->setIcon(SomePicture());
  EXPECT_NE(ShownIcon(*tray), nullptr);
  // (The offscreen platform has its own remarks about tray windows; only ours count.)
  for (const std::string& message : Messages())
    EXPECT_EQ(message.find("No Icon set"), std::string::npos) << message;
}

TEST(TrayIcon, StaysWhileTheProgramRunsWhereThereIsANotificationArea) {
  vw::testing::TempDir temp;
  temp.WriteFile("data/Vaultwick.ini", "[settings]\n");
  BoxSeam::Enable();
  AppContext context(temp.path() + "/data/");
  auto window = std::make_unique<MainWindow>(context);
  TrayIcon& tray = window->Tray();
  tray.SetAvailability([] { return true; });
  window->show();
  ASSERT_NE(ShownIcon(tray), nullptr);  // with the window showing

  window->setWindowState(Qt::WindowMinimized);
  ASSERT_TRUE(QTest::qWaitFor([&] { return tray.IsHidden(); }, 10000));
  EXPECT_NE(ShownIcon(tray), nullptr);
  emit tray.clicked();  // restored by the icon
  EXPECT_TRUE(window->isVisible());
  EXPECT_NE(ShownIcon(tray), nullptr);
  // A run's box or the changes dialog brings the window to the front: the icon stays.
  window->RestoreWindow();
  EXPECT_NE(ShownIcon(tray), nullptr);
  window->setWindowState(Qt::WindowNoState);
  EXPECT_NE(ShownIcon(tray), nullptr);

  window.reset();
  BoxSeam::Disable();
}

}  // namespace
}  // namespace vw::app
