// Loading the change notes: line breaks of every kind, and a finite allowance for retries.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <chrono>

#include "common/temp_dir.h"
#include "update/text_file.h"

namespace vw {
namespace {

using namespace std::chrono_literals;

TEST(UpdateTextFile, LoadsLinesAndGivesUpAfterItsAllowance) {
  testing::TempDir dir;
  std::vector<std::string> lines{"stale"};
  EXPECT_FALSE(LoadTextFile(dir / "missing.txt", lines, 5s, 1000));
  EXPECT_EQ(lines, std::vector<std::string>{"stale"});  // untouched when missing

  const std::string notes = dir.WriteFile("notes.txt", "one\r\ntwo\nthree\rfour");
  ASSERT_TRUE(LoadTextFile(notes, lines, 1s, 1000));
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "three", "four"}));

  // Never readable within the limits: retried until the allowance is spent, then given up.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(LoadTextFile(notes, lines, 150ms, 5));
  const auto spent = std::chrono::steady_clock::now() - start;
  EXPECT_GE(spent, 150ms);
  EXPECT_LT(spent, 3s);
  EXPECT_TRUE(lines.empty());
}

// A file whose size says nothing of its length (a /proc file reports 0) is held to the cap
// while it is read, not only by the size it reports.
TEST(UpdateTextFile, AFileGrowingPastItsCapWhileReadIsRefused) {
#ifdef _WIN32
  GTEST_SKIP() << "no /proc on Windows: no file there reports a size of 0 and holds more";
#else
  const std::string status = "/proc/self/status";
  struct stat st;
  ASSERT_EQ(stat(status.c_str(), &st), 0);
  ASSERT_EQ(st.st_size, 0);
  std::vector<std::string> lines{"stale"};
  EXPECT_FALSE(LoadTextFile(status, lines, 0ms, 64));
  EXPECT_TRUE(lines.empty());
  ASSERT_TRUE(LoadTextFile(status, lines, 0ms, 1 << 20));
  EXPECT_EQ(lines.front().rfind("Name:", 0), 0u);
#endif
}

}  // namespace
}  // namespace vw
