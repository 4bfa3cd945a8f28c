// The headless tool's check-update and update commands against the reference server.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <sstream>
#include <thread>

#include "cli/update_command.h"
#include "common/file_tools.h"
#include "common/temp_dir.h"
#include "fake_server.h"
#include "minisign_tool.h"
#include "update_server.h"
#include "util/paths.h"
#include "vaultwick/version.h"

#ifndef _WIN32
// Spawn copies the running process's environment from this array, which POSIX leaves for the
// program to declare.
extern char** environ;
#endif

namespace vw {
namespace {

using namespace std::chrono_literals;
using testing::Native;

// The streams collect the output of every call in a test, so checks look for a piece of the text
// rather than comparing all of it.
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

#ifdef _WIN32
// Windows starts the installer itself, as a program: the probe of the child-process helper
// stands in for it (given "/S", it exits with 0).
const std::string kInstaller = testing::ReadFile(VW_CHILD_PROBE);
#else
// On POSIX these bytes are only compared after the download; starting the installer goes through
// the open command set in Options, whose exit status decides whether it ran.
const std::string kInstaller = "installer";

// Starts `argv` with `extraEnvironment` added, standard output and error into `output`.
pid_t Spawn(std::vector<std::string> argv, const std::vector<std::string>& extraEnvironment,
            const std::string& output) {
  // The extra entries come before the inherited ones; the vectors own every string, so the
  // pointers taken below stay valid until posix_spawn returns.
  std::vector<std::string> environment(extraEnvironment);
  for (char** e = environ; *e != nullptr; ++e) environment.emplace_back(*e);
  // Builds the null-terminated pointer array that posix_spawn takes for argv and envp; it needs
  // non-const strings, which is why argv is taken by value.
  auto pointers = [](std::vector<std::string>& texts) {
    std::vector<char*> result;
    for (std::string& text : texts) result.push_back(text.data());
    result.push_back(nullptr);
    return result;
  };
  std::vector<char*> args = pointers(argv);
  std::vector<char*> env = pointers(environment);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child the output file becomes descriptor 1 (truncated, owner-only) and is then copied
  // onto descriptor 2, so both streams land in one file; the dup2 relies on the open coming first.
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  // posix_spawn does no PATH search, so args[0] must be a path; any failure yields -1, which
  // callers reject with ASSERT_GT.
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), env.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}
#endif

// Each test gets its own folders, a newly made publisher key and the reference server on a free
// port, with the data folder's settings pointing at it.
class UpdateCliTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  std::string root = dir.MakeDir("root");
  std::string data = dir.MakeDir("data");
  testing::MinisignKey publisher = testing::MakeMinisignKey(dir.MakeDir("keys"), "publisher");
  std::unique_ptr<update_server::UpdateServer> server;
  std::ostringstream out, err;

  void SetUp() override {
    update_server::ServerOptions options;
    options.root = root;
    // Port 0 lets the system choose; Port() then gives the real port that the settings file must
    // name.
    options.port = 0;
    server = std::make_unique<update_server::UpdateServer>(options);
    const Status started = server->Start();
    ASSERT_TRUE(started.ok()) << started.error();
    // The commands take host, port, installer name and notes name from this file in the data
    // folder.
    dir.WriteFile("data/InternetUpdate.ini",
                  "[UpdateSettings]\nHost=127.0.0.1\nPort=" + std::to_string(server->Port()) +
                      "\nInstaller=setup.run\nAppNotes=notes.txt\n");
  }
  // Serves `installer` as setup.run with `build` in its .build file, signed with the publisher key
  // and the build named in the signed comment.
  void Publish(int build, const std::string& installer = kInstaller) {
    dir.WriteFile("root/setup.run", installer);
    dir.WriteFile("root/setup.run.build", std::to_string(build));
    testing::MinisignSign(publisher, root + "/setup.run", "build:" + std::to_string(build));
  }
  // `yes` answers the run prompt; `open` is the command that starts the downloaded installer.
  cli::UpdateCommandOptions Options(bool yes, const std::string& open = "true") {
    cli::UpdateCommandOptions options;
    options.dataFolder = data;
    options.yes = yes;
    options.publicKey = publisher.publicKeyLine;
    options.openCommand = open;
    return options;
  }
};

TEST_F(UpdateCliTest, CheckUpdateExitCodeTellsWhetherANewerBuildExists) {
  // One build above the tool's own gives exit code 0 and the new build in the output, while a
  // check downloads nothing.
  Publish(build::kVersionBuild + 1);
  EXPECT_EQ(cli::RunCheckUpdateCommand(data, false, out, err), 0);
  EXPECT_TRUE(Contains(out.str(),
                       "> Update available (b" + std::to_string(build::kVersionBuild + 1) + ")."))
      << out.str();
  EXPECT_FALSE(FileExists(data + Native("/updates/setup.run")));

  // The tool's own build counts as no update: exit code 1.
  Publish(build::kVersionBuild);
  EXPECT_EQ(cli::RunCheckUpdateCommand(data, false, out, err), 1);
  EXPECT_TRUE(Contains(out.str(), "No update available")) << out.str();

  // With the server gone the check cannot connect, which also exits with 1.
  server.reset();
  EXPECT_EQ(cli::RunCheckUpdateCommand(data, false, out, err), 1);
  EXPECT_TRUE(Contains(out.str(), "> Failed to retrieve build number.")) << out.str();
}

TEST_F(UpdateCliTest, UpdateStartsOnlyWithYes) {
  Publish(build::kVersionBuild + 1);
  // Without yes the prompt is answered No and the download stays in the updates folder; the exit
  // code is still 0.
  EXPECT_EQ(cli::RunUpdateCommand(Options(false), out, err), 0);
  EXPECT_TRUE(Contains(out.str(), "Run setup.run now? No\n")) << out.str();
  EXPECT_TRUE(Contains(out.str(), "Update saved to\n" + data + Native("/updates/\n"))) << out.str();

  EXPECT_EQ(cli::RunUpdateCommand(Options(true), out, err), 0);
  EXPECT_TRUE(Contains(out.str(), "Run setup.run now? Yes\n")) << out.str();
  EXPECT_EQ(testing::ReadFile(data + "/updates/setup.run"), kInstaller);

#ifdef _WIN32
  // An installer that is no program cannot start.
  Publish(build::kVersionBuild + 1, "not a program");
  EXPECT_EQ(cli::RunUpdateCommand(Options(true), out, err), 1);
#else
  // The command false exits nonzero, so starting the installer fails and the exit code is 1.
  EXPECT_EQ(cli::RunUpdateCommand(Options(true, "false"), out, err), 1);
#endif
  // Compared whole: the two earlier runs wrote nothing to the error stream, only this failing run.
  EXPECT_EQ(err.str(),
            "Failed to execute installer.\nUpdate saved to\n" + data + Native("/updates/\n"));
}

// The change notes are not signed: control characters other than line breaks and tabs reach
// the terminal as "?", whether plain (ESC, BEL) or as UTF-8 C1 controls (U+009B is a CSI).
TEST_F(UpdateCliTest, ChangeNotesCannotDriveTheTerminal) {
  Publish(build::kVersionBuild + 1);
  // ESC ] opens a title sequence that BEL ends, ESC [31m sets a colour, 0x7f is DEL and C2 9B is
  // U+009B in UTF-8; the literal is split after that escape so 2J is not read as part of the hex
  // escape.
  dir.WriteFile("root/notes.txt",
                "Build 2\x1b]0;owned\x07\r\n\tFaster \xc2\x9b"
                "2J\x1b[31mred\x7f\r\nÄnderungen\r\n");
  EXPECT_EQ(cli::RunUpdateCommand(Options(false), out, err), 0);
  // Each control becomes one ?, the two-byte C1 control included; CRLF becomes a newline, the tab
  // stays and the UTF-8 Ä passes unchanged.
  EXPECT_TRUE(Contains(out.str(), "Build 2?]0;owned?\n\tFaster ?2J?[31mred?\nÄnderungen\n"))
      << out.str();
  // Any byte below 0x20 other than newline and tab fails; UTF-8 letters use bytes of 0x80 and
  // above and pass.
  for (const char c : out.str() + err.str()) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_TRUE(byte >= 0x20 || c == '\n' || c == '\t') << static_cast<int>(byte);
  }
  // C1 controls escape the byte scan, since their UTF-8 bytes lie above 0x20, so their sequence is
  // looked for separately.
  EXPECT_EQ(out.str().find("\xc2\x9b"), std::string::npos);
}

TEST_F(UpdateCliTest, UpdateRefusesAnInstallerWithoutTheRightSignature) {
  Publish(build::kVersionBuild + 1);
  cli::UpdateCommandOptions options = Options(true);
  // A second key pair made in the same folder; its public key does not match the publisher's
  // signature.
  options.publicKey = testing::MakeMinisignKey(dir / "keys", "other").publicKeyLine;
  EXPECT_EQ(cli::RunUpdateCommand(options, out, err), 1);
  EXPECT_TRUE(Contains(out.str(),
                       "> Signature check failed (signed with another key); the download was "
                       "deleted.\n"))
      << out.str();
  EXPECT_FALSE(FileExists(data + Native("/updates/setup.run")));
}

// The real tool against a server that trickles its status line for 10 s: Ctrl-C or SIGTERM
// ends the check at once (and with it the instance lock that holds back every backup).
TEST_F(UpdateCliTest, InterruptEndsTheCheckAtOnce) {
#ifdef _WIN32
  GTEST_SKIP() << "no signals on Windows: Ctrl-C reaches the tool as a console event, which "
                  "only a process sharing its console can send";
#else
  // The spawned tool gets this folder as XDG_RUNTIME_DIR, made owner-only by chmod.
  const std::string runtime = dir.MakeDir("runtime");
  ::chmod(runtime.c_str(), 0700);
  for (const int signal : {SIGINT, SIGTERM}) {
    // YES comes a piece at a time every 20 ms for 10 s, so the status line is still incomplete
    // when the signal arrives.
    testing::FakeServer slow({testing::FakeReply::Trickle("", "YES", 20ms, 10s)});
    dir.WriteFile("data/InternetUpdate.ini",
                  "[UpdateSettings]\nHost=127.0.0.1\nPort=" + std::to_string(slow.port()) + "\n");
    const std::string output = dir / "output";
    const pid_t tool = Spawn({VW_CLI_BINARY, "--data-dir", data, "check-update"},
                             {"XDG_RUNTIME_DIR=" + runtime}, output);
    ASSERT_GT(tool, 0);
    // Waits up to 5 s (500 × 10 ms) for the tool to connect, then 200 ms more so it is inside its
    // read wait when the signal comes.
    for (int i = 0; i < 500 && slow.connections() == 0; ++i) std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(200ms);
    const auto sent = std::chrono::steady_clock::now();
    ::kill(tool, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(tool, &status, 0), tool);
    EXPECT_LT(std::chrono::steady_clock::now() - sent, 1s) << signal;
    // A normal exit with code 1, not death by the signal, shows the tool caught the signal and
    // ended the check itself.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_TRUE(Contains(testing::ReadFile(output), "> Update check aborted.\n"))
        << testing::ReadFile(output);
  }
#endif
}

}  // namespace
}  // namespace vw
