// Items that start when their target folder arrives, through the scheduler and a real run: a
// due item waits quietly while its folder is missing and starts within 10 seconds of the
// folder appearing; an item without the mark fails on the missing folder at once.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include "common/as_nobody.h"
#endif

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/engine_fixture.h"
#include "schedule/scheduler.h"
#include "schedule/target_arrival.h"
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
    std::filesystem::remove(target);
    temp.WriteFile("src/notes.txt", "notes");
    scheduler.SetClock([this] { return now; });
    tables = {temp.WriteFile("fstab", ""), temp.WriteFile("mountinfo", "")};
    scheduler.SetTargetTest([this](const std::string& folder) {
      looks.push_back(now);
      return TargetArrived(folder, tables);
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
  MountTables tables;            // empty: no folder of the test is a mount point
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
  ASSERT_TRUE(std::filesystem::create_directory(target));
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
  EXPECT_EQ(outcome.run.verdict, RunVerdict::Failed);
  const std::vector<std::string> lines = Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Target folder [" + target + "] not available.. Skipping."),
            lines.end());
  EXPECT_TRUE(looks.empty());
  EXPECT_NE(TickAfterOneSecond().status.find("to retry of " + source + "."), std::string::npos);
}

// A target that waiting will not mend (a file in its place, a folder above it that the user
// cannot search) starts the run, which fails with its one line: no "Waiting…" for ever.
TEST_F(TargetArrival, ATargetThatIsAFileFailsInsteadOfWaiting) {
  AddItem(true);
  temp.WriteFile("tgt", "a file where the folder should be");
  const TickOutcome outcome = TickAfterOneSecond();
  EXPECT_TRUE(outcome.started);
  EXPECT_EQ(outcome.run.verdict, RunVerdict::Failed);
  const std::vector<std::string> lines = Lines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& line) {
                            return line.find("not available") != std::string::npos;
                          }),
            1);
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "Target folder [" + target + "] not available.. Skipping."),
            lines.end());
}

// Arrival by the folder itself and by the mount points on its way, read from the two tables
// (a blank in a mount point is written "\040"). A listed mount point still on its parent's
// device is an empty folder whose drive is absent.
TEST_F(TargetArrival, AMountPointWithoutItsDriveHasNotArrived) {
  [[maybe_unused]] const std::string drive = temp.MakeDir("media/my drive");
  const std::string backup = temp.MakeDir("media/my drive/backup");
  [[maybe_unused]] const std::string escaped = temp / "media/my\\040drive";
  const struct {
    const char* what;
    std::string folder, fstab, mountinfo;
    bool arrived;
  } cases[] = {
      {"missing", temp / "none", "", "", false},
      {"a folder, no mount point on its way", backup, "", "", true},
      {"a file in its place", temp.WriteFile("file", "x"), "", "", true},
      {"a file on its way", temp / "file/below", "", "", true},
#ifndef _WIN32
      {"fstab mount point not mounted", backup,
       "# comment\nUUID=1234 " + escaped + " vfat noauto,user 0 0\n", "", false},
      {"fstab mount point itself", drive, "LABEL=x " + escaped + "/ exfat defaults 0 0\n", "",
       false},
      {"mount table", backup, "",
       "36 25 8:1 / " + escaped + " rw,relatime shared:1 - vfat /dev/sdb1 rw\n", false},
      {"a mounted file system on its way", "/proc/self", "proc /proc proc defaults 0 0\n", "",
       true},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    temp.WriteFile("fstab", c.fstab);
    temp.WriteFile("mountinfo", c.mountinfo);
    EXPECT_EQ(TargetArrived(c.folder, tables), c.arrived);
  }
#ifdef _WIN32
  GTEST_SKIP() << "the mount tables are Linux's (a Windows drive arrives as its letter), and "
                  "Windows has no folders the user cannot search by their mode";
#else
  // Below a folder the user cannot search: unusable, not missing.
  temp.WriteFile("fstab", "");
  temp.WriteFile("mountinfo", "");
  const std::string locked = temp.MakeDir("locked");
  chmod(locked.c_str(), 0);
  const MountTables empty = tables;
  const auto below = [&] { return TargetArrived(locked + "/backup", empty); };
  EXPECT_TRUE(geteuid() == 0 ? AsNobody({temp.path(), temp / "media"}, below) : below());
  chmod(locked.c_str(), 0700);
#endif
}

}  // namespace
}  // namespace vw::testing
