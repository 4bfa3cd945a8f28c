// The tray's notice after a scheduled run: which outcomes make it, and its text.
#include <gtest/gtest.h>

#include "app/tray_failure_notice.h"

namespace vw::app {
namespace {

TEST(FailureNotice, TheOutcomeDecidesTheNotice) {
  struct Case {
    RunStatus status;
    const char* notice;  // nullptr: none
  } cases[] = {
      {RunStatus::Failed, "Backup of /home/u/docs failed."},
      {RunStatus::CompletedWithErrors, "Backup of /home/u/docs ended with errors."},
      // The user's own No, "Cancel Backup" or Abort: no alarm.
      {RunStatus::EndedByUser, nullptr},
      {RunStatus::Succeeded, nullptr},
      {RunStatus::NotStarted, nullptr},
  };
  for (const Case& c : cases) {
    const auto notice = FailureNotice("/home/u/docs", RunOutcome{c.status, false});
    if (c.notice) {
      ASSERT_TRUE(notice.has_value()) << static_cast<int>(c.status);
      EXPECT_EQ(*notice, c.notice);
    } else {
      EXPECT_FALSE(notice.has_value()) << static_cast<int>(c.status);
    }
  }
}

}  // namespace
}  // namespace vw::app
