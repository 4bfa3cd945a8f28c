// The about box: its texts, the link to the product page and its failure, and "Check for
// Update" showing the update window modally, whose becoming active runs a check.
#include <gtest/gtest.h>

#include <QKeySequence>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <chrono>

#include "app/about_box.h"
#include "app/message_boxes.h"
#include "app/update_window.h"
#include "common/temp_dir.h"
#include "gradient_button.h"
#include "log_memo.h"
#include "styled_label.h"
#include "update_server.h"
#include "vaultwick/version.h"

namespace vw::app {
using controls::GradientButton;
using controls::LogMemo;
using controls::StyledLabel;

namespace {

using namespace std::chrono_literals;

// Fixture whose SetUp enables BoxSeam so message boxes raised during a test collect for TakeShown;
// TearDown disables it again so the next test starts without it.
class AboutBoxTest : public ::testing::Test {
 protected:
  void SetUp() override { BoxSeam::Enable(); }
  void TearDown() override { BoxSeam::Disable(); }

  // Looks up a descendant by object name; a missing child records a non-fatal failure naming it
  // but still returns null, so callers must check the pointer before using it.
  template <typename T>
  static T* Child(QWidget& parent, const char* name) {
    T* child = parent.findChild<T*>(QString::fromUtf8(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
  }
};

TEST_F(AboutBoxTest, ShowsTheRevisionAndTheProductAddress) {
  AboutBox about;
  EXPECT_EQ(about.objectName(), "Tfabout");
  EXPECT_EQ(about.windowTitle(), "About VWK");
  EXPECT_EQ(about.size(), QSize(380, 135));
  auto* revision = Child<StyledLabel>(about, "Lumo_label1");
  auto* link = Child<StyledLabel>(about, "Lumo_label2");
  auto* close = Child<GradientButton>(about, "Lumo_grbutton1");
  auto* check = Child<GradientButton>(about, "Lumo_grbutton2");
  auto* logo = Child<QLabel>(about, "Image1");
  // Stops the test here if any lookup failed, since the checks below dereference every pointer.
  ASSERT_TRUE(revision && link && close && check && logo);
  EXPECT_EQ(revision->caption(), "Revision info");
  EXPECT_EQ(link->caption().toStdString(), build::kProductUrl);
  EXPECT_EQ(link->font().pixelSize(), 16);
  // A link: its colour, underlined, a pointing hand, and reachable by the keyboard.
  EXPECT_EQ(link->fontColor(), about.palette().color(QPalette::Link));
  EXPECT_TRUE(link->font().underline());
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(link->focusPolicy(), Qt::StrongFocus);
  // The captions as shown (and read out), with their mnemonics Alt+C and Alt+U.
  EXPECT_EQ(close->accessibleName(), "Close");
  EXPECT_EQ(check->accessibleName(), "Check for Update");
  EXPECT_EQ(QKeySequence::mnemonic(close->caption()), QKeySequence(Qt::ALT | Qt::Key_C));
  EXPECT_EQ(QKeySequence::mnemonic(check->caption()), QKeySequence(Qt::ALT | Qt::Key_U));
  EXPECT_EQ(close->size(), QSize(85, 24));
  EXPECT_EQ(check->size(), QSize(139, 24));
  for (GradientButton* button : {close, check}) {
    EXPECT_EQ(button->borderWidth(), 2);
    EXPECT_TRUE(button->elliptic());
    EXPECT_EQ(button->cornerRadius(), 5);
  }
  ASSERT_FALSE(logo->pixmap().isNull());
  EXPECT_EQ(logo->pixmap().size(), QSize(364, 63));
  EXPECT_FALSE(about.grab().isNull());

  // The revision caption is checked only after show(); with, say, version 1.2.3 and build 45 the
  // expected text is "Rev. 1.2.3 (build 45)".
  about.show();
  const std::string expected = "Rev. " + std::to_string(build::kVersionMajor) + "." +
                               std::to_string(build::kVersionMinor) + "." +
                               std::to_string(build::kVersionRelease) + " (build " +
                               std::to_string(build::kVersionBuild) + ")";
  EXPECT_EQ(revision->caption().toStdString(), expected);
  // Clicking Close must leave the box hidden.
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_FALSE(about.isVisible());
}

TEST_F(AboutBoxTest, LinkOpensTheProductPageOrSaysTheBrowserFailed) {
  // Runs the same steps once with openUrl reporting success and once with it reporting failure.
  for (const bool opens : {true, false}) {
    AboutBox about;
    std::vector<QUrl> opened;
    DesktopActions desktop;
    // Stands in for the desktop: each activation appends its URL and returns the chosen outcome.
    desktop.openUrl = [&](const QUrl& url) {
      opened.push_back(url);
      return opens;
    };
    about.SetDesktopActions(desktop);
    about.show();
    QTest::mouseClick(Child<StyledLabel>(about, "Lumo_label2"), Qt::LeftButton);
    EXPECT_EQ(opened, std::vector<QUrl>{QUrl(QString::fromUtf8(build::kProductUrl))});
    QTest::keyClick(Child<StyledLabel>(about, "Lumo_label2"), Qt::Key_Return);  // the keyboard
    // Return on the focused link opens the URL a second time.
    EXPECT_EQ(opened.size(), 2u);
    const std::vector<ShownBox> shown = BoxSeam::TakeShown();
    if (opens) {
      EXPECT_TRUE(shown.empty());
    } else {
      // Each failed open raises its own error box, so two activations give two boxes; only the
      // first one's kind and text are checked.
      ASSERT_EQ(shown.size(), 2u);
      EXPECT_EQ(shown[0].kind, BoxKind::Error);
      EXPECT_EQ(shown[0].text, "Failed to open browser.");
    }
  }
}

TEST_F(AboutBoxTest, CheckForUpdateShowsTheUpdateWindowModallyAndItChecks) {
  testing::TempDir dir;
  update_server::ServerOptions options;
  // Port 0 lets the system pick a free port; server.Port() then gives the one actually bound,
  // which goes into the ini file.
  options.root = dir.MakeDir("root");
  options.port = 0;
  update_server::UpdateServer server(options);
  const Status started = server.Start();
  ASSERT_TRUE(started.ok()) << started.error();
  dir.WriteFile("root/setup.run", "installer");
  // The served build equals the running build, so the check must report that no update is
  // available.
  dir.WriteFile("root/setup.run.build", std::to_string(build::kVersionBuild));
  dir.WriteFile("data/InternetUpdate.ini",
                "[UpdateSettings]\nHost=127.0.0.1\nPort=" + std::to_string(server.Port()) +
                    "\nInstaller=setup.run\n");

  AboutBox about;
  UpdateWindow update(dir / "data", &about, "");
  // Bounds each read from the local server so a stalled response fails within two seconds.
  update.Workflow().Client().SetReadTimeout(2000ms);
  about.SetUpdateWindow(&update);
  about.show();

  // When the modal update window's check ends, its Close button ends the modal display;
  // a guard closes it anyway so a check that never starts fails instead of hanging.
  bool modal = false;
  // The connection uses update as its context, so it is dropped when the window is destroyed;
  // modality is sampled while the window is still showing.
  QObject::connect(&update, &UpdateWindow::checkFinished, &update, [&] {
    modal = update.isModal() && update.isVisible();
    // The zero-delay timer postpones the Close click until the signal's handlers have returned,
    // and the modal event loop then delivers it.
    QTimer::singleShot(0, &update, [&] {
      QTest::mouseClick(Child<GradientButton>(update, "Lumo_grbutton1"), Qt::LeftButton);
    });
  });
  // Guard against hanging: rejecting after sixty seconds ends the modal display even if
  // checkFinished never fires.
  QTimer::singleShot(60000, &update, [&] { update.reject(); });
  // This click returns only after the modal update window closes, so every check below sees the
  // finished state.
  QTest::mouseClick(Child<GradientButton>(about, "Lumo_grbutton2"), Qt::LeftButton);

  EXPECT_TRUE(modal);
  EXPECT_FALSE(update.isVisible());
  EXPECT_TRUE(about.isVisible());  // stays open underneath
  const QString log = Child<LogMemo>(update, "Lumo_memo1")->toPlainText();
  // The log's last line names the build the server reported.
  EXPECT_TRUE(log.endsWith(QString::fromStdString("> No update available (b" +
                                                  std::to_string(build::kVersionBuild) + ").")))
      << log.toStdString();
}

}  // namespace
}  // namespace vw::app
