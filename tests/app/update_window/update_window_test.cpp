// The update window against the reference server over loopback: installers signed with the
// real minisign tool, boxes answered through the seam, the desktop's handler replaced.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/message_boxes.h"
#include "app/update_window.h"
#include "common/failure_text.h"
#include "common/file_tools.h"
#include "common/log_lines.h"
#include "common/temp_dir.h"
#include "fake_server.h"
#include "gradient_button.h"
#include "log_memo.h"
#include "minisign_tool.h"
#include "server_process.h"
#include "styled_progress_bar.h"
#include "util/paths.h"
#include "util/text.h"
#include "vaultwick/version.h"

namespace vw::app {
using controls::GradientButton;
using controls::LogMemo;
using controls::StyledProgressBar;

namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using vw::testing::FailureText;
using vw::testing::MessageOf;
using vw::testing::OkAndTrue;
namespace fs = std::filesystem;

// One message box as the seam recorded it, kind and text. Defaulted == lets whole sequences of
// boxes be compared with EXPECT_EQ.
struct Box {
  BoxKind kind;
  std::string text;
  bool operator==(const Box&) const = default;
};
// Lets googletest print a Box in failure messages. The kind appears as its integer value.
std::ostream& operator<<(std::ostream& out, const Box& box) {
  return out << static_cast<int>(box.kind) << ": " << box.text;
}

// Lets events run until `done` holds or `ms` have passed.
template <typename Done>
bool WaitFor(Done done, int ms) {
  // The deadline starts now. done is tested before the deadline, so a condition that already holds
  // returns true even when ms is 0.
  QDeadlineTimer deadline(ms);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    // Runs the event loop in 10 ms slices, so signals, timers and socket replies are handled while
    // the test waits.
    QTest::qWait(10);
  }
  return true;
}

// Turns the seam's shown boxes into Box values with std::string texts, so tests can compare them
// against plain literals.
std::vector<Box> ShownBoxes() {
  std::vector<Box> boxes;
  for (const ShownBox& box : BoxSeam::TakeShown())
    boxes.push_back({box.kind, box.text.toStdString()});
  return boxes;
}

// Each test gets a fresh temporary folder, a key pair, and its own update server process serving
// root, started in SetUp.
class UpdateWindowTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  // The folder the server process serves; Publish writes the installer, its build file and notes
  // here.
  std::string root = dir.MakeDir("root");
  // As the program chooses them: ending with the native separator.
  std::string data = dir.MakeDir("data") + testing::kSeparator;
  std::string kept = data + "updates" + testing::kSeparator;  // where installers are kept
  // The window is built with this key's public line, so only installers signed by publisher pass
  // its check.
  testing::MinisignKey publisher = testing::MakeMinisignKey(dir.MakeDir("keys"), "publisher");
  std::unique_ptr<testing::ServerProcess> server;
  // Its byte count goes through FormatSize into the expected "completed" log line.
  std::string installerBody = std::string(70000, 'x') + "#!/bin/sh\n";
  // Publishing ownBuild means no update; ownBuild + 1 means an update is offered.
  const int ownBuild = build::kVersionBuild;

  // Filled by the replaced desktop actions in Window(): the URLs asked to open, what openUrl
  // answers, and how often the program was asked to end.
  std::vector<QUrl> opened;
  bool openSucceeds = true;
  int endRequests = 0;

  void SetUp() override {
    // Enabled before any window exists, so boxes are recorded or answered from PushAnswer instead
    // of being shown.
    BoxSeam::Enable();
    server = std::make_unique<testing::ServerProcess>(root);
    // A port of 0 means the process did not start or printed an unexpected banner. error() then
    // says which, and the assertion ends the test before any window is built.
    ASSERT_NE(server->port(), 0) << server->error();
    PointAt(server->port());
  }
  void TearDown() override { BoxSeam::Disable(); }

  // The window finds its server through the update configuration in the data folder.
  void PointAt(std::uint16_t port) {
    // Host, Port and the two file names the window asks for. setup.run and notes.txt are looked up
    // under root by the server.
    dir.WriteFile("data/InternetUpdate.ini",
                  "[UpdateSettings]\nHost=127.0.0.1\nPort=" + std::to_string(port) +
                      "\nInstaller=setup.run\nAppNotes=notes.txt\n");
  }

  // Writes the installer, a companion .build file with the number, then signs it with the trusted
  // comment "build:N". Repeated calls overwrite the same files.
  void Publish(int build, const testing::MinisignKey& key) {
    dir.WriteFile("root/setup.run", installerBody);
    dir.WriteFile("root/setup.run.build", std::to_string(build));
    testing::MinisignSign(key, root + "/setup.run", "build:" + std::to_string(build));
  }
  void Publish(int build) { Publish(build, publisher); }

  // The window's desktop actions are swapped for recorders, so nothing really opens or ends.
  // Timeouts are shortened so a failing case ends in seconds.
  std::unique_ptr<UpdateWindow> Window(QWidget* owner = nullptr) {
    auto window = std::make_unique<UpdateWindow>(data, owner, publisher.publicKeyLine);
    DesktopActions desktop;
    desktop.openUrl = [this](const QUrl& url) {
      opened.push_back(url);
      return openSucceeds;
    };
    desktop.endApplication = [this] { ++endRequests; };
    window->SetDesktopActions(desktop);
    window->Workflow().Client().SetConnectTimeout(2000ms);
    window->Workflow().Client().SetReadTimeout(2000ms);
    window->Workflow().notesAllowance = 200ms;
    return window;
  }

  // Shows the window; its becoming active starts the check, which is waited for.
  static void ActivateAndWait(UpdateWindow& window) {
    // The spy exists before show(), so a checkFinished emitted during activation is already
    // counted. The count > 0 test covers a check that ended before wait() began.
    QSignalSpy finished(&window, &UpdateWindow::checkFinished);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_TRUE(finished.count() > 0 || finished.wait(60000));
  }

  static LogMemo* Log(UpdateWindow& window) {
    // Found by object name. The result is null when no such child exists, so callers assert on it
    // first.
    return window.findChild<LogMemo*>(QStringLiteral("Lumo_memo1"));
  }
  static StyledProgressBar* Progress(UpdateWindow& window) {
    return window.findChild<StyledProgressBar*>(QStringLiteral("Lumo_progressbar1"));
  }
  // The update log's texts without their time stamps.
  static Strings LogTexts(UpdateWindow& window) {
    // An empty memo yields no texts, where splitting "" would give one empty line. Each line must
    // carry a non-empty stamp before "> ", which MessageOf removes.
    Strings texts;
    const QString text = Log(window)->toPlainText();
    if (text.isEmpty()) return texts;
    for (const QString& line : text.split(QChar('\n'))) {
      const std::string s = line.toStdString();
      const std::size_t stamp = s.find("> ");
      EXPECT_NE(stamp, std::string::npos) << s;
      EXPECT_GT(stamp, 0u) << s;
      texts.push_back(MessageOf(s));
    }
    return texts;
  }
  std::string Checking() const {
    return "Checking updates on 127.0.0.1:" + std::to_string(server->port()) + "..";
  }
  // The five lines of a successful check and download. Callers insert or append lines for notes
  // and failures.
  Strings DownloadedLines(int build) const {
    return {
        Checking(), "Update available (b" + std::to_string(build) + ").", "Downloading setup.run..",
        "setup.run completed (" + FormatSize(static_cast<std::int64_t>(installerBody.size())) + ")",
        "Update Downloaded."};
  }
  bool InstallerSaved() const { return FileExists(kept + "setup.run"); }
};

// Two windows on one owner must append the version text to its caption only once.
TEST_F(UpdateWindowTest, LooksAsDesignedAndMarksTheOwnersCaptionOnce) {
  QWidget owner;
  owner.setWindowTitle("Vaultwick");
  auto first = Window(&owner);
  auto second = Window(&owner);
  VersionRecord version;
  GetFileVersion(version);
  EXPECT_EQ(owner.windowTitle().toStdString(), "Vaultwick" + VersionText(version));

  UpdateWindow& window = *first;
  EXPECT_EQ(window.objectName(), "TF_Update");
  EXPECT_EQ(window.windowTitle(), "Internet Update [24092010]");
  EXPECT_EQ(window.size(), QSize(574, 181));
  StyledProgressBar* bar = Progress(window);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->max(), 100);
  EXPECT_EQ(bar->position(), 50);
  EXPECT_EQ(bar->caption(), "testing");
  EXPECT_EQ(bar->steps(), 40);
  EXPECT_EQ(bar->colorBack(), QColor(Qt::black));
  EXPECT_EQ(bar->colorStart(), QColor(0, 255, 0));
  EXPECT_EQ(bar->colorEnd(), QColor(255, 0, 0));
  EXPECT_EQ(bar->colorBorder(), QColor(128, 128, 128));
  EXPECT_EQ(bar->fontColor(), QColor(Qt::white));
  EXPECT_TRUE(bar->font().bold());
  EXPECT_EQ(bar->font().pixelSize(), 16);
  ASSERT_NE(Log(window), nullptr);
  auto* close = window.findChild<GradientButton*>(QStringLiteral("Lumo_grbutton1"));
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(close->caption(), "Close");
  EXPECT_FALSE(close->elliptic());
  EXPECT_EQ(close->cornerRadius(), 15);

  // Painted: half of the 40 steps filled from lime, the rest black.
  const QImage painted = window.grab().toImage();
  // Checks a pixel near the bar's right end and one near its left end.
  EXPECT_EQ(painted.pixelColor(553, 12), QColor(Qt::black));
  EXPECT_GT(painted.pixelColor(7, 12).green(), 200);
  EXPECT_LT(painted.pixelColor(7, 12).red(), 30);

  // Nothing served yet: the check on becoming active reports it; Close hides the window.
  ActivateAndWait(window);
  // root is still empty, so the server reports the build file as not found and the bar shows the
  // last message.
  EXPECT_EQ(LogTexts(window), (Strings{Checking(), "File was not found on server",
                                       "Failed to retrieve build number."}));
  EXPECT_EQ(bar->caption(), "Failed to retrieve build number.");
  QTest::mouseClick(close, Qt::LeftButton);
  EXPECT_FALSE(window.isVisible());
}

// An equal build leaves the bar full at 100 with the "No update" caption, asks nothing, opens
// nothing and saves no installer.
TEST_F(UpdateWindowTest, SameBuildOnTheServerDownloadsNothing) {
  Publish(ownBuild);
  auto window = Window();
  ActivateAndWait(*window);
  const std::string noUpdate = "No update available (b" + std::to_string(ownBuild) + ").";
  EXPECT_EQ(LogTexts(*window), (Strings{Checking(), noUpdate}));
  EXPECT_EQ(Progress(*window)->max(), 100);
  EXPECT_EQ(Progress(*window)->position(), 100);
  EXPECT_EQ(Progress(*window)->caption().toStdString(), noUpdate);
  EXPECT_TRUE(ShownBoxes().empty());
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(endRequests, 0);
  EXPECT_FALSE(InstallerSaved());
}

TEST_F(UpdateWindowTest, SignedInstallerIsStartedThroughTheDesktopAndTheProgramEnds) {
#ifdef _WIN32
  // Skipped on Windows, so the cases below run only where the desktop opens the installer.
  GTEST_SKIP() << "Windows starts the installer itself (CreateProcessW, silent), not through "
                  "the desktop; the Windows form of this case is still to be written";
#endif
  // In the second case, openUrl fails for the installer; the kept folder is then opened too, and
  // an error box with CR separators follows.
  struct Case {
    const char* what;
    bool openSucceeds;
    std::vector<QUrl> opened;
    std::vector<Box> extraBoxes;
    int endRequests;
  } cases[] = {
      {"started", true, {QUrl::fromLocalFile(QString::fromStdString(kept + "setup.run"))}, {}, 1},
      {"the desktop cannot start it",
       false,
       {QUrl::fromLocalFile(QString::fromStdString(kept + "setup.run")),
        QUrl::fromLocalFile(QString::fromStdString(kept))},
       {{BoxKind::Error, "Failed to execute installer.\rUpdate saved to\r" + kept}},
       0},
  };
  for (const Case& c : cases) {
    // The cases share one fixture, so the previous case's saved installer and recorded calls are
    // cleared first.
    fs::remove(kept + "setup.run");
    opened.clear();
    endRequests = 0;
    openSucceeds = c.openSucceeds;
    Publish(ownBuild + 1);
    dir.WriteFile("root/notes.txt", "Build 2\nFixes everything\n");
    // Answers are queued in the order the boxes appear: notes first, then the run question.
    BoxSeam::PushAnswer(true);  // the change notes
    BoxSeam::PushAnswer(true);  // "Run setup.run now?"
    auto window = Window();
    ActivateAndWait(*window);

    Strings expected = DownloadedLines(ownBuild + 1);
    // The notes line comes after "Update available" and before "Downloading".
    expected.insert(expected.begin() + 2, "Change notes downloaded.");
    if (!c.openSucceeds) expected.push_back("Failed to execute installer. Update saved to " + kept);
    EXPECT_EQ(LogTexts(*window), expected) << c.what;
    // Line breaks in the notes file become CR in the box text.
    std::vector<Box> boxes{{BoxKind::Information, "Build 2\rFixes everything\r"},
                           {BoxKind::Confirmation, "Run setup.run now?"}};
    boxes.insert(boxes.end(), c.extraBoxes.begin(), c.extraBoxes.end());
    EXPECT_EQ(ShownBoxes(), boxes) << c.what;
    EXPECT_EQ(opened, c.opened) << c.what;
    EXPECT_EQ(endRequests, c.endRequests) << c.what;
    EXPECT_EQ(testing::ReadFile(kept + "setup.run"), installerBody) << c.what;
    EXPECT_EQ(Progress(*window)->position(), 100) << c.what;
    EXPECT_FALSE(window->CheckingUpdates()) << c.what;
  }
}

TEST_F(UpdateWindowTest, InstallerWithABadSignatureIsDeletedAndNeverStarted) {
  // A second key made next to the publisher's; the window does not trust it.
  const testing::MinisignKey stranger = testing::MakeMinisignKey(dir / "keys", "stranger");
  struct Case {
    const char* what;
    std::function<void()> publish;
    std::string problem;
  } cases[] = {
      {"tampered after signing",
       [&] {
         Publish(ownBuild + 1);
         // Overwriting after signing keeps the old signature, which no longer matches the content.
         dir.WriteFile("root/setup.run", installerBody + "virus");
       },
       "the file does not match its signature"},
      {"signed by someone else", [&] { Publish(ownBuild + 1, stranger); },
       "signed with another key"},
  };
  for (const Case& c : cases) {
    c.publish();
    // Queued so that a run question would be answered yes; the empty ShownBoxes below proves none
    // was asked.
    BoxSeam::PushAnswer(true);  // would start it, were it asked
    auto window = Window();
    ActivateAndWait(*window);
    Strings expected = DownloadedLines(ownBuild + 1);
    expected.push_back("Signature check failed (" + c.problem + "); the download was deleted.");
    EXPECT_EQ(LogTexts(*window), expected) << c.what;
    EXPECT_TRUE(ShownBoxes().empty()) << c.what;
    EXPECT_TRUE(opened.empty()) << c.what;
    EXPECT_EQ(endRequests, 0) << c.what;
    EXPECT_FALSE(InstallerSaved()) << c.what;
  }
}

TEST_F(UpdateWindowTest, StartUpQuestionChecksOnlyWithTheWindowHidden) {
  auto window = Window();
  Publish(ownBuild + 1);
  // Checks without showing the window; the log still gets the check lines, but nothing is
  // downloaded.
  const Result<bool> available = window->UpdateAvailable();
  EXPECT_EQ(FailureText(available), "");
  EXPECT_TRUE(OkAndTrue(available));
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(LogTexts(*window),
            (Strings{Checking(), "Update available (b" + std::to_string(ownBuild + 1) + ")."}));
  EXPECT_FALSE(InstallerSaved());

  // Republishing the own build turns the next answer to not true.
  Publish(ownBuild);
  EXPECT_FALSE(OkAndTrue(window->UpdateAvailable()));
  EXPECT_TRUE(ShownBoxes().empty());
}

TEST_F(UpdateWindowTest, TransportErrorsReachTheCallerOrAnErrorBox) {
  // Replies "YES" and closes, so the read of the build line fails with this transport text.
  testing::FakeServer brokenOff("YES\r\n");  // the connection ends before the build line
  PointAt(brokenOff.port());
  auto window = Window();
  EXPECT_EQ(FailureText(window->UpdateAvailable()), "Connection closed gracefully.");
  EXPECT_TRUE(ShownBoxes().empty());

  // The same failure during the activation check becomes an error box instead of a returned
  // result.
  ActivateAndWait(*window);
  EXPECT_EQ(ShownBoxes(), (std::vector<Box>{{BoxKind::Error, "Connection closed gracefully."}}));
}

TEST_F(UpdateWindowTest, WindowAnswersDuringANetworkWaitAndStartsNoSecondCheck) {
  // The server accepts, then says nothing: the build line is waited for until the time-out.
  testing::FakeServer silent({testing::FakeReply("YES\r\n", "", 3000ms)});
  PointAt(silent.port());
  auto window = Window();
  window->Workflow().Client().SetReadTimeout(1500ms);
  QSignalSpy finished(window.get(), &UpdateWindow::checkFinished);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

  // While the check waits, the window's events run: its first line is already on screen,
  // and leaving and coming back starts nothing new.
  ASSERT_TRUE(WaitFor([&] { return !Log(*window)->toPlainText().isEmpty(); }, 5000));
  ASSERT_TRUE(window->CheckingUpdates());
  EXPECT_NE(Log(*window)->toPlainText().toStdString().find("Checking updates on 127.0.0.1:" +
                                                           std::to_string(silent.port())),
            std::string::npos);
  // Sent synchronously while the check runs; leaving and returning must not start a second check
  // or a second connection.
  QEvent leave(QEvent::WindowDeactivate);
  QEvent back(QEvent::WindowActivate);
  QCoreApplication::sendEvent(window.get(), &leave);
  QCoreApplication::sendEvent(window.get(), &back);
  // Called while the first check still waits; its result is not ok-and-true.
  EXPECT_FALSE(OkAndTrue(window->UpdateAvailable()));  // a check runs
  ASSERT_TRUE(finished.wait(60000));
  EXPECT_EQ(finished.count(), 1);
  EXPECT_EQ(silent.connections(), 1);
  // The build line never arrived, so the timed-out check reports build 0 and no update.
  EXPECT_EQ(LogTexts(*window).back(), "No update available (b0).");

  // After the check, coming back to the window starts the next one.
  QCoreApplication::sendEvent(window.get(), &leave);
  QCoreApplication::sendEvent(window.get(), &back);
  ASSERT_TRUE(finished.wait(60000));
  EXPECT_EQ(silent.connections(), 2);
}

TEST_F(UpdateWindowTest, WindowDestroyedDuringACheckWaitsForItToEnd) {
  testing::FakeServer silent({testing::FakeReply("YES\r\n", "", 3000ms)});
  PointAt(silent.port());
  auto window = Window();
  // The 500 ms timeout bounds how long the destructor below waits for the check.
  window->Workflow().Client().SetReadTimeout(500ms);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(WaitFor([&] { return window->CheckingUpdates(); }, 5000));
  window.reset();  // returns once the check has given up on the silent server
  EXPECT_EQ(silent.connections(), 1);
  EXPECT_TRUE(ShownBoxes().empty());
}

// Close, and the window's end with the program's, stop a running check at once (here one
// whose status line would trickle in for 10 s); no box follows.
TEST_F(UpdateWindowTest, CloseOrTheProgramsEndStopsACheckAtOnce) {
  // The same running check is stopped once by clicking Close and once by destroying the window.
  for (const bool destroy : {false, true}) {
    testing::FakeServer slow({testing::FakeReply::Trickle("", "YES", 20ms, 10s)});
    PointAt(slow.port());
    auto window = Window();
    // The 10 s read timeout matches the trickle, so only the abort can end the check within the
    // one second checked below.
    window->Workflow().Client().SetReadTimeout(10s);
    QSignalSpy finished(window.get(), &UpdateWindow::checkFinished);
    window->show();
    window->activateWindow();
    // Waits until the server has a connection, so the check is under way before it is stopped.
    ASSERT_TRUE(WaitFor([&] { return slow.connections() > 0; }, 5000)) << destroy;
    const auto start = std::chrono::steady_clock::now();
    if (destroy) {
      window.reset();
    } else {
      QTest::mouseClick(window->findChild<GradientButton*>(QStringLiteral("Lumo_grbutton1")),
                        Qt::LeftButton);
      ASSERT_TRUE(finished.count() > 0 || finished.wait(15000));
      EXPECT_FALSE(window->isVisible());
      EXPECT_EQ(LogTexts(*window).back(), "Update check aborted.");
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << destroy;
    EXPECT_TRUE(ShownBoxes().empty()) << destroy;
  }
}

// Ending the program after starting the installer leaves the event loop without the close
// events a Qt 6 quit sends, so the main window asks nothing (and cannot refuse).
TEST(UpdateDesktopActionsTest, EndingTheProgramSendsNoCloseEvents) {
  // Ignores every close. If ending the program sent close events, closeRequests would rise and the
  // loop would keep running.
  struct RefusingWindow : QWidget {
    int closeRequests = 0;
    void closeEvent(QCloseEvent* event) override {
      ++closeRequests;
      event->ignore();
    }
  } mainWindow;
  mainWindow.show();
  // Runs once exec() has started the loop.
  QTimer::singleShot(0, [] { DesktopActions::Real().endApplication(); });
  // A hang then ends with exit code 3, and the EXPECT_EQ fails instead of the test blocking.
  QTimer::singleShot(20000, [] { QCoreApplication::exit(3); });  // guard against a hang
  EXPECT_EQ(QApplication::exec(), 0);
  EXPECT_EQ(mainWindow.closeRequests, 0);
}

// With real boxes: the window getting the activation back from the check's own boxes, also
// after the check has ended, starts no new check (and so no second question).
TEST_F(UpdateWindowTest, ClosingTheChecksOwnBoxesStartsNoNewCheck) {
  // Real QMessageBox dialogs are used here, so the window's activation really moves to them and
  // back.
  BoxSeam::Disable();
  Publish(ownBuild + 1);
  auto window = Window();
  Strings answered;
  QTimer answerer;
  // Every 20 ms, answers the active modal box: No when it has that button, otherwise Ok. The text
  // is recorded first.
  QObject::connect(&answerer, &QTimer::timeout, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (box == nullptr || !box->isVisible()) return;
    answered.push_back(box->text().toStdString());
    QAbstractButton* button = box->button(QMessageBox::No);
    if (button == nullptr) button = box->button(QMessageBox::Ok);
    ASSERT_NE(button, nullptr);
    button->click();
  });
  answerer.start(20);
  QSignalSpy finished(window.get(), &UpdateWindow::checkFinished);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(finished.wait(60000));
  // The desktop hands the activation back when it likes, here after the check has ended.
  window->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
  // Leaves time for any check that activation would wrongly start.
  QTest::qWait(300);
  EXPECT_EQ(finished.count(), 1);
  EXPECT_FALSE(window->CheckingUpdates());
  // No notes are published, so the only boxes are the run question answered No and the saved-to
  // message.
  EXPECT_EQ(answered, (Strings{"Run setup.run now?", "Update saved to\n" + kept}));
  EXPECT_EQ(LogTexts(*window).back(), "Update saved to " + kept);
}

}  // namespace
}  // namespace vw::app
