// One copy per user: a second start of the real program asks the running copy to show its
// window and ends at once, before any window, log line or file, and leaves the first copy
// running. The request channel itself: private to the user, one line, nothing else heard.
#ifndef _WIN32
#include <sys/stat.h>
#endif
#include <QLocalSocket>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>

#include <gtest/gtest.h>

#include "app/show_request.h"
#include "common/one_cli_at_a_time.h"
#include "common/scoped_env.h"
#include "common/temp_dir.h"
#include "desktop/process_limit.h"

namespace vw::app {
namespace {

namespace fs = std::filesystem;

// Whether only the owner may connect to the socket at `path`. (On Windows a pipe, whose access
// list wine does not keep: the cases that look skip there.)
bool PrivateSocket([[maybe_unused]] const QString& path) {
#ifdef _WIN32
  return true;
#else
  struct stat st {};
  return ::stat(path.toUtf8().constData(), &st) == 0 && S_ISSOCK(st.st_mode) &&
         (st.st_mode & 077) == 0 && st.st_uid == ::geteuid();
#endif
}

TEST(ShowRequest, OnlyTheShowLineIsHeardAndTheSocketIsPrivate) {
#ifdef _WIN32
  GTEST_SKIP() << "a named pipe on Windows, private by an access list wine does not keep; "
                  "SecondInstanceTest.SecondStartAsksTheFirstToShowAndWritesNothing asks it";
#endif
  vw::testing::TempDir temp;
  vw::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", temp.MakeDir("runtime").c_str());
  const QString path = ShowRequestSocketPath();
  ASSERT_EQ(path.toStdString(), temp.path() + "/runtime/VaultwickInstance.socket");
  EXPECT_FALSE(AskRunningCopyToShow(path, 500).ok());  // nobody listens yet

  // A leftover of a copy that crashed is replaced.
  temp.WriteFile("runtime/VaultwickInstance.socket", "stale");
  ShowRequestServer server;
  ASSERT_TRUE(server.Listen(path).ok());
  EXPECT_TRUE(PrivateSocket(path));
  QSignalSpy shown(&server, &ShowRequestServer::showRequested);

  for (const QByteArray& other : {QByteArray("hello"), QByteArray("sho"), QByteArray(4096, 'x')}) {
    QLocalSocket client;
    client.connectToServer(path);
    ASSERT_TRUE(client.waitForConnected(2000));
    client.write(other);
    client.waitForBytesWritten(2000);
    client.disconnectFromServer();
  }
  QTest::qWait(200);
  EXPECT_EQ(shown.count(), 0);

  EXPECT_TRUE(AskRunningCopyToShow(path).ok());
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }, 5000));
}

class SecondInstanceTest : public ::testing::Test {
 protected:
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("HOME", QString::fromStdString(home_));
    env.insert("XDG_DATA_HOME", QString::fromStdString(data_));
    env.insert("XDG_CONFIG_HOME", QString::fromStdString(config_));
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime_));
    return env;
  }

  void Start(QProcess& process) const {
    process.setProcessEnvironment(Environment());
    process.start(VW_PROGRAM, {});
    ASSERT_TRUE(process.waitForStarted(10000));
  }

  static bool IsEmpty(const std::string& folder) { return fs::is_empty(folder); }

  vw::testing::TempDir temp_;
  std::string home_ = temp_.MakeDir("home");
  std::string data_ = temp_.MakeDir("data");
  std::string config_ = temp_.MakeDir("config");
  std::string runtime_ = temp_.MakeDir("runtime");
};

TEST_F(SecondInstanceTest, SecondStartEndsAtOnceAndTheFirstKeepsRunning) {
#ifdef _WIN32
  GTEST_SKIP() << "the first copy's data folder is the wine prefix's AppData, shared by the "
                  "suites; SecondStartAsksTheFirstToShowAndWritesNothing covers the second start";
#endif
  QProcess first;
  Start(first);
  // The first copy holds the instance lock once it runs.
  vw::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", runtime_.c_str());
  const bool firstHoldsLock = QTest::qWaitFor(
      [] {
        SingleInstanceLock probe("VaultwickInstance");
        return probe.HeldByAnother();
      },
      20000);
  // Its data folder exists by now; nothing else may appear from here on.
  ASSERT_TRUE(firstHoldsLock);
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(data_ + "/vaultwick"); }, 20000));
  const auto before = fs::last_write_time(data_ + "/vaultwick");
  // The first copy hears requests to show its window, from its own user only.
  const QString socket = QString::fromStdString(runtime_ + "/VaultwickInstance.socket");
  ASSERT_TRUE(QTest::qWaitFor([&] { return PrivateSocket(socket); }, 20000));
  EXPECT_TRUE(AskRunningCopyToShow(socket).ok());

  QProcess second;
  Start(second);
  EXPECT_TRUE(second.waitForFinished(20000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);
  EXPECT_EQ(fs::last_write_time(data_ + "/vaultwick"), before);

  first.kill();
  first.waitForFinished(10000);
}

TEST_F(SecondInstanceTest, SecondStartAsksTheFirstToShowAndWritesNothing) {
  [[maybe_unused]] const vw::testing::OneCliAtATime
      alone;  // Windows: the instance mutex is the session's
  vw::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", runtime_.c_str());
  // This test is the "first copy": it holds the lock and hears the requests.
  SingleInstanceLock holder("VaultwickInstance");
  ASSERT_FALSE(holder.HeldByAnother());
  ShowRequestServer server;
  ASSERT_TRUE(server.Listen(ShowRequestSocketPath()).ok());
  QSignalSpy shown(&server, &ShowRequestServer::showRequested);

  QProcess second;
  Start(second);
  EXPECT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 20000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return shown.count() == 1; }, 5000));
  EXPECT_TRUE(IsEmpty(data_));
  EXPECT_TRUE(IsEmpty(config_));
  EXPECT_TRUE(IsEmpty(home_));
}

// --help and --version answer on standard output without a display, also while another copy
// holds the lock, and leave no file behind.
TEST_F(SecondInstanceTest, HelpAndVersionNeedNeitherDisplayNorLock) {
  [[maybe_unused]] const vw::testing::OneCliAtATime
      alone;  // Windows: the instance mutex is the session's
  vw::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", runtime_.c_str());
  QProcessEnvironment env = Environment();
  for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) env.remove(name);
  const std::pair<const char*, const char*> cases[] = {
      {"--help", "usage: vaultwick [--help | --version]\n"},
      {"-h", "usage: vaultwick [--help | --version]\n"},
      {"--version", "vaultwick "},
  };
  for (const bool lockHeld : {false, true}) {
    SingleInstanceLock holder("VaultwickInstance");
    if (lockHeld) {
      ASSERT_FALSE(holder.HeldByAnother());
    }
    for (const auto& [option, start] : cases) {
      QProcess program;
      program.setProcessEnvironment(env);
      program.start(VW_PROGRAM, {option});
      ASSERT_TRUE(program.waitForFinished(20000)) << option;
      EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << option;
      EXPECT_EQ(program.exitCode(), 0) << option;
      // Windows writes its text-mode line ends as CR LF.
      const QByteArray out = program.readAllStandardOutput().replace("\r\n", "\n");
      EXPECT_TRUE(out.startsWith(start)) << option << lockHeld;
    }
  }
  EXPECT_TRUE(IsEmpty(data_));
  EXPECT_TRUE(IsEmpty(config_));
  EXPECT_TRUE(IsEmpty(home_));
}

// A desktop without a session manager ends the session with SIGTERM: the program closes as
// at a log-off, without asking, and writes its settings file on the way out.
TEST_F(SecondInstanceTest, TerminationSignalClosesLikeALogOff) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows ends a window program by the session's end query, not a signal";
#endif
  QProcess program;
  Start(program);
  vw::testing::ScopedEnv runtime("XDG_RUNTIME_DIR", runtime_.c_str());
  ASSERT_TRUE(QTest::qWaitFor(
      [] {
        SingleInstanceLock probe("VaultwickInstance");
        return probe.HeldByAnother();
      },
      20000));
  // The data folder is chosen once the signals are taken over.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(data_ + "/vaultwick"); }, 20000));
  program.terminate();
  ASSERT_TRUE(program.waitForFinished(20000));
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 0);
  EXPECT_TRUE(fs::exists(data_ + "/vaultwick/Vaultwick.ini"));
}

}  // namespace
}  // namespace vw::app
