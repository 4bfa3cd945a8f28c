// Items that start when their target folder arrives, through the scheduler and a real run: a
// due item waits quietly while its folder is missing and starts within 10 seconds of the
// folder appearing; an item without the mark fails on the missing folder as before.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/engine_fixture.h"
#include "schedule/scheduler.h"
#include "settings/backup_items.h"
#include "util/paths.h"

namespace vw::testing {
namespace {

constexpr double kSecond = 1.0 / 86400;
const DayNumber kNoon = EncodeDateTime({2026, 3, 10, 12, 0, 0, 0});

class StatusRecorder : public SchedulerView {
 public:
  std::vector<std::string> hints;
  void SetTrayHint(const std::string& hint) override { hints.push_back(hint); }
};

// The engine's item over two temporary trees, its target folder not there yet (a drive not
// plugged in), started by the scheduler on a clock the test moves.
class TargetArrival : public ::testing::Test, protected EngineFixture {
 protected:
  TargetArrival()
      : scheduler(settings, host, state, view,
                  [this](const std::string& name, const std::string& from, const std::string& to) {
                    return engine.Run(name, from, to);
                  }) {
    rmdir(target.c_str());
    temp.WriteFile("src/notes.txt", "notes");
    scheduler.SetClock([this] { return now; });
    scheduler.SetTargetTest([this](const std::string& folder) {
      looks.push_back(now);
      return IsDirectory(folder);
    });
  }

  void AddItem(bool startWhenTargetArrives) {
    settings.backupList = {
        BackupItem({source, target, kTypeDefinedInterval, "24:00:00", startWhenTargetArrives},
                   DateTimeToText(kNoon - 2))};
  }
  TickOutcome TickAfterOneSecond() {
    now += kSecond;
    return scheduler.Tick();
  }

  StatusRecorder view;
  Scheduler scheduler;
  DayNumber now = kNoon + 0.5 * kSecond;
  std::vector<DayNumber> looks;  // when the target folder was looked at
};

TEST_F(TargetArrival, AWaitingItemStartsWithinTenSecondsOfItsFolderAppearing) {
  AddItem(true);
  const std::string waiting = "Waiting for target folder " + target + ".";
  for (int tick = 0; tick < 30; ++tick) {
    const TickOutcome outcome = TickAfterOneSecond();
    ASSERT_FALSE(outcome.started) << tick;
    EXPECT_EQ(outcome.status, waiting) << tick;
  }
  EXPECT_EQ(view.hints.back(), "Vaultwick\r" + waiting);
  EXPECT_EQ(Lines(), std::vector<std::string>{});  // no line while waiting
  EXPECT_TRUE(host.calls.empty());
  // Not looked at every second: a missing folder is looked at again after 5 seconds.
  ASSERT_GE(looks.size(), 2u);
  EXPECT_LE(looks.size(), 7u);
  for (std::size_t n = 1; n < looks.size(); ++n)
    EXPECT_GE(looks[n] - looks[n - 1], 5 * kSecond - kSecond / 10);

  // The drive is plugged in right after a look found it missing: the worst moment.
  while (looks.back() != now) TickAfterOneSecond();
  ASSERT_EQ(mkdir(target.c_str(), 0700), 0);
  const DayNumber arrived = now;
  TickOutcome outcome;
  while (!outcome.started && now - arrived < 10 * kSecond) outcome = TickAfterOneSecond();
  ASSERT_TRUE(outcome.started);
  EXPECT_TRUE(outcome.run.Succeeded());
  EXPECT_LE(now - arrived, 10 * kSecond);
  EXPECT_EQ(ReadFile(Mirror() + "/notes.txt"), "notes");
  const std::vector<std::string> lines = Lines();
  EXPECT_TRUE(std::none_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("not available") != std::string::npos;
  }));
}

TEST_F(TargetArrival, WithoutTheMarkTheRunStartsAndReportsTheMissingFolder) {
  AddItem(false);
  const TickOutcome outcome = TickAfterOneSecond();
  EXPECT_TRUE(outcome.started);
  EXPECT_EQ(outcome.run.status, RunStatus::Failed);
  const std::vector<std::string> lines = Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Target folder [" + target + "] not available.. Skipping."),
            lines.end());
  EXPECT_TRUE(looks.empty());
  EXPECT_NE(TickAfterOneSecond().status.find("to retry of " + source + "."), std::string::npos);
}

}  // namespace
}  // namespace vw::testing
