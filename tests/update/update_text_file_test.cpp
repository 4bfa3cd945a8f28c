// Loading the change notes: line breaks of every kind, and a finite allowance for retries.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vw
