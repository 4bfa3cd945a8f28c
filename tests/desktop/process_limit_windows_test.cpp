#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "common/child_process.h"
#include "desktop/process_limit.h"

namespace vw {
namespace {

using testing::BesideThisProgram;
using testing::ChildProcess;
using testing::ProgramRun;
using testing::RunProgram;

// A name of this test run's own, so a copy of the program running on the machine is left be.
std::string TestInstance(const std::string& base) {
  return base + "-" + std::to_string(GetCurrentProcessId());
}

ProgramRun Probe(const std::string& mode, const std::string& instance,
                 const std::string& outFile = {}) {
  ProgramRun run;
  run.argv = {BesideThisProgram("instance_probe.exe"), mode, instance};
  run.outFile = outFile;
  run.timeout = std::chrono::seconds(60);
  return run;
}

// Whether a second process finds another copy (the probe's status 1) or takes it (0).
int SecondProcessStatus(const std::string& instance) {
  return RunProgram(Probe("check", instance)).status;
}

TEST(ProcessLimitWindows, TheMutexLivesInTheSessionNamespace) {
  EXPECT_EQ(SingleInstanceLock::MutexName("VaultwickInstance"), "Local\\VaultwickInstance");
  EXPECT_EQ(SingleInstanceLock::MutexName("a\\b"), "Local\\a_b");
}

TEST(ProcessLimitWindows, TheFirstCopyRunsAndASecondOneIsTurnedAway) {
  const std::string instance = TestInstance("VaultwickInstance");
  SingleInstanceLock first(instance);
  int raised = 0;
  first.onExists = [&](SingleInstanceLock&) { ++raised; };
  EXPECT_FALSE(first.HeldByAnother());
  EXPECT_FALSE(first.Exists());
  EXPECT_FALSE(first.HeldByAnother());  // asked again: still ours
  EXPECT_EQ(raised, 0);

  EXPECT_EQ(SecondProcessStatus(instance), 1);
  EXPECT_EQ(SecondProcessStatus(TestInstance("OtherInstance")), 0);

  // Within one process too, and the event is raised once per check.
  SingleInstanceLock second(instance);
  SingleInstanceLock* sender = nullptr;
  second.onExists = [&](SingleInstanceLock& s) {
    sender = &s;
    ++raised;
  };
  EXPECT_TRUE(second.HeldByAnother());
  EXPECT_TRUE(second.Exists());
  EXPECT_EQ(second.Failure(), "");  // held, not failed
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(sender, &second);
}

TEST(ProcessLimitWindows, TheNameIsFreeAgainAfterTheFirstCopyEndsOrCrashes) {
  const std::string instance = TestInstance("VaultwickInstance");
  {
    SingleInstanceLock first(instance);
    ASSERT_FALSE(first.HeldByAnother());
    SingleInstanceLock turnedAway(instance);
    ASSERT_TRUE(turnedAway.HeldByAnother());  // its handle must not keep the name alive
  }
  EXPECT_EQ(SecondProcessStatus(instance), 0);

  const std::string out = (std::filesystem::temp_directory_path() / (instance + ".out")).string();
  ChildProcess holder(Probe("hold", instance, out));
  ASSERT_TRUE(holder.Started());
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::string said;
  while (said.empty() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (FILE* f = std::fopen(out.c_str(), "rb")) {
      char text[8] = {};
      said = std::string(text, std::fread(text, 1, sizeof text - 1, f));
      std::fclose(f);
    }
  }
  ASSERT_EQ(said.substr(0, 4), "held");

  SingleInstanceLock blocked(instance);
  EXPECT_TRUE(blocked.HeldByAnother());

  holder.Kill();  // a crash: nothing of it runs any more
  holder.Wait();
  SingleInstanceLock next(instance);
  EXPECT_FALSE(next.HeldByAnother());
  std::remove(out.c_str());
}

}  // namespace
}  // namespace vw
