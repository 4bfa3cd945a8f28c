// The tray's notice after a scheduled run: which outcomes make it, and its text.
#include <gtest/gtest.h>

#include "app/tray_failure_notice.h"

namespace vw::app {
namespace {

TEST(FailureNotice, TheOutcomeDecidesTheNotice) {
  struct Case {
    RunVerdict verdict;
    const char* notice;  // nullptr: none
  } cases[] = {
      {RunVerdict::Failed, "Backup of /home/u/docs failed."},
      {RunVerdict::CompletedWithErrors, "Backup of /home/u/docs ended with errors."},
      // The user's own No, "Cancel Backup" or Abort: no alarm.
      {RunVerdict::EndedByUser, nullptr},
      {RunVerdict::Succeeded, nullptr},
      {RunVerdict::NotStarted, nullptr},
  };
  for (const Case& c : cases) {
    const auto notice = FailureNotice("/home/u/docs", RunOutcome{c.verdict, false});
    if (c.notice) {
      ASSERT_TRUE(notice.has_value()) << static_cast<int>(c.verdict);
      EXPECT_EQ(*notice, c.notice);
    } else {
      EXPECT_FALSE(notice.has_value()) << static_cast<int>(c.verdict);
    }
  }
}

}  // namespace
}  // namespace vw::app
