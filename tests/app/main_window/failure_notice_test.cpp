// The tray's notice after a scheduled run: which end lines make it, and its text.
#include <ostream>

#include <gtest/gtest.h>

#include "app/tray_failure_notice.h"

namespace vw::app {
namespace {

struct NoticeCase {
  const char* name;
  const char* lastLine;
  const char* notice;  // nullptr: none
};

void PrintTo(const NoticeCase& c, std::ostream* out) {
  *out << c.name;
}

class FailureNoticeTest : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(FailureNoticeTest, EndLineDecidesTheNotice) {
  FailureWatch watch;
  watch.Begin("/home/u/docs");
  watch.See("16.12.2026 10:00:00> --- [/home/u/docs] BACKUP STARTED ---");
  watch.See(std::string("16.12.2026 10:00:01> ") + GetParam().lastLine);
  const auto notice = watch.Notice();
  if (GetParam().notice) {
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(*notice, GetParam().notice);
  } else {
    EXPECT_FALSE(notice.has_value());
  }
}

INSTANTIATE_TEST_SUITE_P(
    EndLines, FailureNoticeTest,
    ::testing::Values(
        NoticeCase{"RunFailed", "Backup failed (1,00 s).", "Backup of /home/u/docs failed."},
        NoticeCase{"CopyPassFailed", "..error(s) while copying, 3/4 files copied",
                   "Backup of /home/u/docs ended with errors."},
        NoticeCase{"DeletePassFailed", "..error(s) while copying, 0 files deleted.",
                   "Backup of /home/u/docs ended with errors."},
        // Also after the user's own "Cancel Backup": no alarm.
        NoticeCase{"ReviewCancelled", "..error(s) on checking changed files.", nullptr},
        NoticeCase{"RunReady", "Backup ready (1,00 s).", nullptr},
        // A file whose name holds the words is no failure line.
        NoticeCase{"FileNameOnly", "..copying x/Backup failed (.txt", nullptr}),
    [](const ::testing::TestParamInfo<NoticeCase>& info) { return std::string(info.param.name); });

TEST(FailureNotice, NoRunWatchedNoNotice) {
  FailureWatch watch;
  watch.See("16.12.2026 10:00:01> Backup failed (1,00 s).");
  EXPECT_FALSE(watch.Notice().has_value());
}

TEST(FailureNotice, NextRunForgetsTheLastFailure) {
  FailureWatch watch;
  watch.Begin("a");
  watch.See("d t> Backup failed (1,00 s).");
  watch.Begin("b");
  watch.See("d t> Backup ready (1,00 s).");
  EXPECT_FALSE(watch.Notice().has_value());
}

}  // namespace
}  // namespace vw::app
