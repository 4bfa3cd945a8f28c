// The `tick` command: one tick for cron, with the exit codes of `run`.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/tick_command.h"
#include "common/scripted_host.h"
#include "settings/backup_items.h"

namespace vw::testing {
namespace {

// Half a second before noon, so the whole seconds shown do not hang on rounding: 13:00:00.5 left
// is shown as 13:00:00.
const DayNumber kNow = EncodeDateTime({2026, 3, 10, 12, 0, 0, 0}) - 0.5 / 86400;

class ScheduleTickCommand : public ::testing::Test {
 protected:
  int Tick() {
    // Emptied first so the stream holds only what this tick printed.
    out.str("");
    return TickCommand(
        settings, host, state,
        [this](const std::string& name, const std::string& source, const std::string& target) {
          started.push_back(name + "|" + source + "|" + target);
          // Setting abort from inside the run stands for an interruption while it goes on.
          if (interruptRun) state.abort = true;
          return RunOutcome{backupVerdict, true};
        },
        out, [] { return kNow; });
  }
  void AddItem(const std::string& source, DayNumber last) {
    settings.backupList.push_back(BackupItem(
        {source, source + "-target", kTypeDefinedInterval, "24:00:00"}, DateTimeToText(last)));
  }

  Settings settings;
  ScriptedHost host;
  RunState state;
  std::ostringstream out;
  std::vector<std::string> started;
  RunVerdict backupVerdict = RunVerdict::Succeeded;
  bool interruptRun = false;
};

TEST_F(ScheduleTickCommand, StartsTheFirstDueItemWithTheExitCodeOfItsRun) {
  // Backed up half a day ago with a 24-hour interval, /later is not due; of the two due rows only
  // the first in list order starts.
  AddItem("/later", kNow - 0.5);
  AddItem("/due", kNow - 2);
  AddItem("/also-due", kNow - 3);
  EXPECT_EQ(Tick(), 0);
  EXPECT_EQ(started, std::vector<std::string>{"/due|/due|/due-target"});
  EXPECT_EQ(out.str(), "");

  // Only a run that succeeded makes the command succeed.
  for (RunVerdict verdict : {RunVerdict::CompletedWithErrors, RunVerdict::Failed,
                             RunVerdict::EndedByUser, RunVerdict::NotStarted}) {
    backupVerdict = verdict;
    EXPECT_EQ(Tick(), 1) << static_cast<int>(verdict);
  }
  // One run from the first tick plus one for each of the four verdicts.
  EXPECT_EQ(started.size(), 5u);

  // Interrupted: the command fails even if the run should report success.
  backupVerdict = RunVerdict::Succeeded;
  interruptRun = true;
  EXPECT_EQ(Tick(), 1);
  EXPECT_EQ(started.size(), 6u);
}

TEST_F(ScheduleTickCommand, PrintsTheStatusWhenNothingIsDue) {
  EXPECT_EQ(Tick(), 0);
  EXPECT_EQ(out.str(), "NO BACKUP ITEMS DEFINED\n");

  AddItem("/later", EncodeDateTime({2026, 3, 10, 1, 0, 0, 0}));
  state.abort = true;
  EXPECT_EQ(Tick(), 0);
  // A last backup at 01:00 with a 24-hour interval is due at 01:00 tomorrow, 13 hours after noon;
  // an idle tick also clears abort and starts nothing.
  EXPECT_EQ(out.str(), "13:00:00 to backup of /later.\n");
  EXPECT_FALSE(state.abort);
  EXPECT_TRUE(started.empty());
}

}  // namespace
}  // namespace vw::testing
