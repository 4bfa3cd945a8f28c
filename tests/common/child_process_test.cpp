/*
 * Runs the probe program found beside the test binary through RunProgram and checks what comes
 * back: the exit status, standard output and error captured in files of a per-test temporary
 * folder, the child's environment, killing on time-out, and a program that does not exist. The
 * expectations show the probe's contract. Its first argument is the exit status, or "sleep". Each
 * further argument comes back on its own output line, and VW_PROBE's value, or "<unset>", comes
 * back on standard error.
 */
#include "common/child_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

namespace vw::testing {
namespace {

namespace fs = std::filesystem;

std::string Utf8(const fs::path& path) {
  // u8string holds char8_t, so its bytes are copied into a plain string, which keeps the path
  // UTF-8 on every platform.
  const std::u8string text = path.u8string();
  return std::string(text.begin(), text.end());
}

class ChildProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A random suffix keeps test runs that go side by side from sharing one folder.
    folder = fs::temp_directory_path() / ("vw-child-" + std::to_string(std::random_device()()));
    fs::create_directories(folder);
  }
  void TearDown() override {
    // Removal errors are ignored, so a leftover file never fails a test at its end.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  ProgramRun Probe(std::vector<std::string> args) {
    ProgramRun run;
    run.argv = {BesideThisProgram(kProbe)};
    run.argv.insert(run.argv.end(), args.begin(), args.end());
    run.outFile = Utf8(folder / "out");
    run.errFile = Utf8(folder / "err");
    return run;
  }

#ifdef _WIN32
  static constexpr const char* kProbe = "child_probe.exe";
#else
  static constexpr const char* kProbe = "child_probe";
#endif
  fs::path folder;
};

TEST_F(ChildProcessTest, ArgumentsEnvironmentOutputAndStatusGoBothWays) {
  // Blanks, quotes, trailing backslashes and an empty argument arrive as they were given.
  ProgramRun run = Probe({"7", "plain", "with blank", "quote \" inside", "trailing\\", "",
                          "back\\\\\"slash", "Ünïcode"});
  run.env = {{"VW_PROBE", "set for the child"}};
  ProgramOutcome o = RunProgram(run);
  ASSERT_TRUE(o.started);
  EXPECT_FALSE(o.timedOut);
  EXPECT_EQ(o.status, 7);
  EXPECT_EQ(o.out, "plain\nwith blank\nquote \" inside\ntrailing\\\n\nback\\\\\"slash\nÜnïcode\n");
  EXPECT_EQ(o.err, "set for the child\n");

  run = Probe({"0"});
  // std::nullopt takes the name out of what the child inherits, so the probe reports it unset even
  // when this process has it.
  run.env = {{"VW_PROBE", std::nullopt}};
  o = RunProgram(run);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.err, "<unset>\n");
}

TEST_F(ChildProcessTest, AChildPastItsTimeOutIsKilled) {
  ProgramRun run = Probe({"sleep"});
  run.timeout = std::chrono::milliseconds(300);
  const auto start = std::chrono::steady_clock::now();
  const ProgramOutcome o = RunProgram(run);
  EXPECT_TRUE(o.started);
  EXPECT_TRUE(o.timedOut);
  EXPECT_NE(o.status, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST_F(ChildProcessTest, AMissingProgramDoesNotRun) {
  ProgramRun run = Probe({"0"});
  run.argv[0] = Utf8(folder / "no-such-program");
  const ProgramOutcome o = RunProgram(run);
  // POSIX forks first and the exec fails in the child; Windows never starts one.
  EXPECT_TRUE(!o.started || o.status == 127) << o.status;
  EXPECT_EQ(o.out, "");
}

}  // namespace
}  // namespace vw::testing
