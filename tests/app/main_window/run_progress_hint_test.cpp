// The tray's run progress: the percent of files read from the overall bar, and the hint
// that carries it within its 127 characters.
#include <gtest/gtest.h>

#include "app/run_progress_hint.h"
#include "util/text.h"

namespace vw::app {
namespace {

TEST(RunProgressHint, PercentOfFilesFollowsTheCopyPassAndNeverGoesBack) {
  struct Step {
    const char* caption;
    int position;
    int percent;
  };
  const Step run[] = {
      {"generating file lists", 0, 0},
      {"checking files to delete", 30, 0},
      {"checking for changed files (0/8)", 40, 0},
      {"checking for changed files (3/8)", 60, 37},
      {"", 94, 37},  // between the copy pass and the archive
      {"checking for changed files (9/8)", 95, 100},
      {"archiving files", 97, 100},
  };
  FilesProgress progress;
  for (const Step& step : run)
    EXPECT_EQ(progress.Update("/a", step.caption, step.position), step.percent) << step.caption;
  // The next item of the same run starts from nothing.
  EXPECT_EQ(progress.Update("/b", "generating file lists", 0), 0);
  progress.Reset();
  EXPECT_EQ(progress.Update("/b", "checking for changed files (1/0)", 40), 0);
  EXPECT_EQ(progress.Update("/b", "checking for changed files (x/8)", 40), 0);
}

TEST(RunProgressHint, TheProgressLineAlwaysFits) {
  EXPECT_EQ(HintWithFilesPercent("Vaultwick\rBacking up /a..", 42),
            "Vaultwick\rBacking up /a..\r42% of files");
  const std::string longName = "Vaultwick\rBacking up /" + std::string(200, 'x') + "..";
  const std::string hint = HintWithFilesPercent(longName, 100);
  EXPECT_EQ(CodePointCount(hint), 127u);
  EXPECT_EQ(hint.substr(hint.size() - 14), "\r100% of files");
}

}  // namespace
}  // namespace vw::app
