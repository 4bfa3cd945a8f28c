// The scheduler's decision with a fixed clock: what starts, what the status says, and what
// the buttons show; then the tick handler applying it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <optional>

#include "common/scoped_env.h"
#include "common/scripted_host.h"
#include "engine/run_state.h"
#include "schedule/scheduler.h"
#include "schedule/tick_decision.h"
#include "settings/backup_items.h"
#include "util/datetime.h"
#include "util/text.h"

namespace vw::testing {
namespace {

constexpr double kSecond = 1.0 / 86400;
constexpr double kHour = 1.0 / 24;

DayNumber At(int year, int month, int day, int hour, int minute = 0, int second = 0) {
  return EncodeDateTime({year, month, day, hour, minute, second, 0});
}

const DayNumber kNoon = At(2026, 3, 10, 12);

BackupItem Row(const std::string& source, const std::string& type, const std::string& interval,
               const std::string& lastBackup) {
  return BackupItem({source, source + "-target", type, interval}, lastBackup);
}
BackupItem Row(const std::string& source, const std::string& type, const std::string& interval,
               DayNumber lastBackup) {
  return Row(source, type, interval, DateTimeToText(lastBackup));
}

TickDecision Decide(const std::vector<BackupItem>& rows, DayNumber now) {
  return DecideTick(TickInput(rows, now));
}

TEST(ScheduleTickDecision, AnEmptyListStartsNothingAndKeepsAbort) {
  std::vector<BackupItem> rows;
  TickDecision d = Decide(rows, kNoon);
  EXPECT_EQ(d.status, "NO BACKUP ITEMS DEFINED");
  EXPECT_FALSE(d.startRow);
  EXPECT_FALSE(d.clearAbort);
  EXPECT_FALSE(d.statusColour);
  EXPECT_EQ(d.pauseButtonVisible, false);
  EXPECT_EQ(d.abortColour, kWhite);
  EXPECT_EQ(d.pauseColour, kWhite);
  EXPECT_FALSE(d.showAbort);
  EXPECT_FALSE(d.caption);
}

// A row that would not read back whole once stamped is never run: it is passed over, also
// when it looks due, so no tick keeps trying it.
TEST(ScheduleTickDecision, AnOverlongRowIsPassedOver) {
  const std::vector<BackupItem> rows = {
      Row("/" + std::string(2100, 'x'), kTypeDefinedInterval, "24:00:00", ""),
      Row("/due", kTypeDefinedInterval, "24:00:00", kNoon - 2),
      Row("/" + std::string(2100, 'y'), kTypeDefinedInterval, "24:00:00", "")};
  EXPECT_EQ(Decide(rows, kNoon).startRow, 1u);
  EXPECT_EQ(Decide({rows[0], rows[2]}, kNoon).status,
            "Last backup done: " + DateTimeToText(kNoon) + ".");
}

TEST(ScheduleTickDecision, WithoutScheduledItemsTheStatusNamesTheEarliestBackup) {
  const DayNumber early = At(2025, 6, 1, 8, 30, 15);
  std::vector<BackupItem> rows = {
      Row("/a", "Manual", "1:00:00", At(2026, 1, 1, 9)),
      Row("/b", "Defined Interval", "0:00:00", early),  // a zero interval is never scheduled
      Row("/c", "Time of the Day", "no time", At(2025, 12, 1, 9)),
      Row("/d", "Weekly", "24:00:00", At(2025, 11, 1, 9)),  // an unknown type is never started
      Row("/e", "Manual", "1:00:00", "not a date"),         // unreadable: takes no part
  };
  TickDecision d = Decide(rows, kNoon);
  EXPECT_FALSE(d.startRow);
  EXPECT_TRUE(d.clearAbort);
  EXPECT_EQ(d.status, "Last backup done: " + DateTimeToText(early) + ".");
  EXPECT_EQ(d.statusColour, kStatusBlack);

  std::vector<BackupItem> unread = {Row("/a", "Manual", "1:00:00", "")};
  EXPECT_EQ(Decide(unread, kNoon).status, "Last backup done: " + DateTimeToText(kNoon) + ".");
}

TEST(ScheduleTickDecision, DefinedIntervalIsDueOnceTheIntervalHasPassed) {
  struct Case {
    double age;  // days since the last backup
    std::optional<std::string> status;
  };
  const Case cases[] = {
      {7 + 1 * kSecond, std::nullopt},  // due: started
      {7 - 1 * kHour, "1:00:00 to backup of /src."},
      {7 - 25 * kHour, "25:00:00 to backup of /src."},
      {-1, "192:00:00 to backup of /src."},  // stamped in the future: still counted from it
  };
  for (const Case& c : cases) {
    std::vector<BackupItem> rows = {Row("/src", "Defined Interval", "168:00:00", kNoon - c.age)};
    // Half a second off the full second, so the shown seconds do not hang on rounding.
    TickDecision d = Decide(rows, kNoon - 0.5 * kSecond);
    if (!c.status) {
      EXPECT_EQ(d.startRow, 0u) << c.age;
      EXPECT_FALSE(d.status) << c.age;  // a tick that starts an item sets no status
    } else {
      EXPECT_FALSE(d.startRow) << c.age;
      EXPECT_EQ(d.status, c.status) << c.age;
      EXPECT_EQ(d.statusColour, kStatusGreen);
    }
  }
}

TEST(ScheduleTickDecision, UnreadableLastBackupCountsAsLongAgo) {
  std::vector<BackupItem> interval = {Row("/src", "Defined Interval", "168:00:00", "garbage")};
  EXPECT_EQ(Decide(interval, kNoon).startRow, 0u);
  std::vector<BackupItem> beforeSlot = {Row("/src", "Time of the Day", "14:00:00", "")};
  EXPECT_EQ(Decide(beforeSlot, kNoon).status, "2:00:00 to backup of /src.");
  std::vector<BackupItem> afterSlot = {Row("/src", "Time of the Day", "11:00:00", "")};
  EXPECT_EQ(Decide(afterSlot, kNoon).startRow, 0u);
}

TEST(ScheduleTickDecision, TimeOfTheDayTakesTodaysSlotUnlessBackedUpToday) {
  struct Case {
    const char* what;
    std::string interval;
    DayNumber last;
    DayNumber now;
    std::optional<std::string> status;  // nothing: started
  };
  const Case cases[] = {
      {"today, before the slot", "14:00:00", At(2026, 3, 10, 8), kNoon,
       "26:00:00 to backup of /src."},
      {"today, after the slot", "10:00:00", At(2026, 3, 10, 10, 0, 5), kNoon,
       "22:00:00 to backup of /src."},
      {"yesterday, slot passed", "10:00:00", At(2026, 3, 9, 10), kNoon, std::nullopt},
      {"yesterday, slot ahead", "14:00:00", At(2026, 3, 9, 14), kNoon,
       "2:00:00 to backup of /src."},
      {"yesterday, late", "10:00:00", At(2026, 3, 9, 23, 59, 59), kNoon, std::nullopt},
      {"days back, slot passed", "10:00:00", At(2026, 3, 7, 10), kNoon, std::nullopt},
      {"days back, slot ahead", "14:00:00", At(2026, 3, 7, 10), kNoon,
       "2:00:00 to backup of /src."},
      {"whole days ignored", "26:00:00", At(2026, 3, 8, 2), kNoon, std::nullopt},
      {"dated tomorrow", "14:00:00", At(2026, 3, 11, 9), kNoon, "26:00:00 to backup of /src."},
      // Day boundaries: midnight belongs to the new day. A midnight slot may be written
      // 0:00:00 or 24:00:00.
      {"last second of the day", "24:00:00", At(2026, 3, 10, 0),
       At(2026, 3, 10, 23, 59, 59) + 0.5 * kSecond, "0:00:00 to backup of /src."},
      {"new day, slot at midnight", "24:00:00", At(2026, 3, 10, 0),
       At(2026, 3, 11, 0) + 0.5 * kSecond, std::nullopt},
      {"last second of the day, 0:00:00", "0:00:00", At(2026, 3, 10, 0),
       At(2026, 3, 10, 23, 59, 59) + 0.5 * kSecond, "0:00:00 to backup of /src."},
      {"new day, slot 0:00:00", "0:00:00", At(2026, 3, 10, 0), At(2026, 3, 11, 0) + 0.5 * kSecond,
       std::nullopt},
      {"new day, last just before", "0:30:00", At(2026, 3, 10, 23, 59, 59),
       At(2026, 3, 11, 0) + 0.5 * kSecond, "0:29:59 to backup of /src."},
  };
  for (const Case& c : cases) {
    std::vector<BackupItem> rows = {Row("/src", "Time of the Day", c.interval, c.last)};
    TickDecision d = Decide(rows, c.now);
    if (!c.status) {
      EXPECT_EQ(d.startRow, 0u) << c.what;
    } else {
      EXPECT_FALSE(d.startRow) << c.what;
      EXPECT_EQ(d.status, c.status) << c.what;
    }
  }
}

TEST(ScheduleTickDecision, StartsOnlyTheFirstDueRowAndNamesTheNearestOtherwise) {
  std::vector<BackupItem> rows = {
      Row("/manual", "Manual", "1:00:00", kNoon - 30),
      Row("/first", "Defined Interval", "24:00:00", kNoon - 2),
      Row("/second", "Defined Interval", "24:00:00", kNoon - 3),
  };
  EXPECT_EQ(Decide(rows, kNoon).startRow, 1u);
  // The run stamps its row; the next tick starts the other one.
  rows[1].SetLastBackupText(DateTimeToText(kNoon));
  EXPECT_EQ(Decide(rows, kNoon + kSecond).startRow, 2u);
  rows[2].SetLastBackupText(DateTimeToText(kNoon));

  // Equal remaining times: the earlier row is named.
  EXPECT_EQ(Decide(rows, kNoon + 2.5 * kSecond).status, "23:59:57 to backup of /first.");
  rows.push_back(Row("/soon", "Time of the Day", "13:00:00", kNoon - 5));
  EXPECT_EQ(Decide(rows, kNoon + 0.5 * kSecond).status, "0:59:59 to backup of /soon.");
}

TEST(ScheduleTickDecision, ARunOrAPauseOnlyUpdatesTheDisplay) {
  std::vector<BackupItem> due = {Row("/src", "Defined Interval", "1:00:00", kNoon - 2)};

  TickInput running(due, kNoon);
  running.running = true;
  running.activeBackupName = "/src";
  running.overallPosition = 40;
  TickDecision d = DecideTick(running);
  EXPECT_FALSE(d.startRow);
  EXPECT_FALSE(d.clearAbort);
  EXPECT_TRUE(d.showAbort);
  EXPECT_EQ(d.caption, "40,0% /src");
  EXPECT_EQ(d.status, "Backing up /src..");
  EXPECT_EQ(d.pauseButtonVisible, true);
  EXPECT_EQ(d.pauseColour, kWhite);
  EXPECT_EQ(d.abortColour, kLightRed);

  running.paused = true;
  d = DecideTick(running);
  EXPECT_EQ(d.caption, "40,0% /src");
  EXPECT_EQ(d.status, "Backing up /src PAUSED");
  EXPECT_EQ(d.pauseColour, kLightRed);
  EXPECT_EQ(d.pauseButtonVisible, true);
  EXPECT_FALSE(d.abortColour);

  TickInput paused(due, kNoon);
  paused.paused = true;
  d = DecideTick(paused);
  EXPECT_FALSE(d.startRow);
  EXPECT_FALSE(d.clearAbort);
  EXPECT_FALSE(d.showAbort);
  EXPECT_EQ(d.status, "Scheduled backups PAUSED");
  EXPECT_EQ(d.pauseButtonVisible, true);

  TickInput settingsOpen(due, kNoon);
  settingsOpen.settingsWindowShowing = true;
  d = DecideTick(settingsOpen);
  EXPECT_TRUE(d.ignored);
  EXPECT_FALSE(d.startRow);
  EXPECT_FALSE(d.status);
  EXPECT_FALSE(d.clearAbort);
}

// A failed item waits 15 minutes for its retry: the status counts down to it, other items go
// on as scheduled, and a hold never brings an item forward.
TEST(ScheduleTickDecision, AFailedItemWaitsForItsRetry) {
  RetryHolds holds;
  holds.Hold("/failed", "/failed-target", kNoon + kRetryDelay);
  const BackupItem failed = Row("/failed", "Defined Interval", "24:00:00", kNoon - 2);
  struct Case {
    const char* what;
    std::vector<BackupItem> rows;
    DayNumber now;
    std::optional<std::size_t> start;
    std::string status;
  };
  const Case cases[] = {
      {"just after the failure",
       {failed},
       kNoon + 0.5 * kSecond,
       {},
       "0:14:59 to retry of /failed."},
      {"a second before the retry",
       {failed},
       kNoon + kRetryDelay - 0.5 * kSecond,
       {},
       "0:00:00 to retry of /failed."},
      {"the retry is due", {failed}, kNoon + kRetryDelay, 0, ""},
      {"another due item starts meanwhile",
       {failed, Row("/other", "Defined Interval", "24:00:00", kNoon - 2)},
       kNoon,
       1,
       ""},
      {"the same source into another target is not held",
       {failed, BackupItem({"/failed", "/elsewhere", "Defined Interval", "24:00:00"}, "")},
       kNoon,
       1,
       ""},
      {"a nearer item is named",
       {failed, Row("/soon", "Time of the Day", "12:10:00", kNoon - 1)},
       kNoon + 0.5 * kSecond,
       {},
       "0:09:59 to backup of /soon."},
      {"its own schedule comes later",
       {Row("/failed", "Defined Interval", "24:00:00", kNoon - kHour)},
       kNoon + 0.5 * kSecond,
       {},
       "22:59:59 to backup of /failed."},
  };
  for (const Case& c : cases) {
    TickInput input(c.rows, c.now);
    input.retryHolds = &holds;
    const TickDecision d = DecideTick(input);
    EXPECT_EQ(d.startRow, c.start) << c.what;
    EXPECT_EQ(d.status.value_or(""), c.status) << c.what;
  }
}

// An item marked to start when its target arrives waits, while it is due and its target is
// missing, without holding up the items after it; the target is asked about only for such an
// item, and only once it is due.
TEST(ScheduleTickDecision, ADueItemWaitsForItsMissingTarget) {
  const auto waiting = [](const std::string& source, DayNumber lastBackup) {
    return BackupItem({source, source + "-target", kTypeDefinedInterval, "24:00:00", true},
                      DateTimeToText(lastBackup));
  };
  struct Case {
    const char* what;
    std::vector<BackupItem> rows;
    std::vector<std::string> missing;  // target folders that are not there
    std::optional<std::size_t> start;
    std::string status;
    std::vector<std::string> asked;  // the targets looked at, in order
  };
  const Case cases[] = {
      {"its target is missing",
       {waiting("/usb", kNoon - 2)},
       {"/usb-target"},
       {},
       "Waiting for target folder /usb-target.",
       {"/usb-target"}},
      {"its target is there", {waiting("/usb", kNoon - 2)}, {}, 0, "", {"/usb-target"}},
      {"not due yet: nothing is looked at",
       {waiting("/usb", kNoon - kHour)},
       {"/usb-target"},
       {},
       "22:59:59 to backup of /usb.",
       {}},
      {"without the mark the run starts and finds out",
       {Row("/plain", kTypeDefinedInterval, "24:00:00", kNoon - 2)},
       {"/plain-target"},
       0,
       "",
       {}},
      {"a due item after it starts",
       {waiting("/usb", kNoon - 2), Row("/b", kTypeDefinedInterval, "24:00:00", kNoon - 2)},
       {"/usb-target"},
       1,
       "",
       {"/usb-target"}},
      {"waiting is told before the next backup",
       {Row("/b", kTypeDefinedInterval, "24:00:00", kNoon - kHour), waiting("/usb", kNoon - 2),
        waiting("/card", kNoon - 3)},
       {"/usb-target", "/card-target"},
       {},
       "Waiting for target folder /usb-target.",
       {"/usb-target", "/card-target"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> asked;
    TickInput input(c.rows, kNoon + 0.5 * kSecond);
    input.targetPresent = [&](const BackupItem& item) {
      asked.push_back(item.Target());
      return std::find(c.missing.begin(), c.missing.end(), item.Target()) == c.missing.end();
    };
    const TickDecision d = DecideTick(input);
    EXPECT_EQ(d.startRow, c.start) << c.what;
    EXPECT_EQ(d.status.value_or(""), c.status) << c.what;
    if (d.status) {
      EXPECT_EQ(d.statusColour, kStatusGreen) << c.what;
    }
    EXPECT_EQ(asked, c.asked) << c.what;
  }
  // A decision that cannot ask whether the target is there (no targetPresent) starts the item.
  const std::vector<BackupItem> rows = {waiting("/usb", kNoon - 2)};
  EXPECT_EQ(Decide(rows, kNoon).startRow, 0u);
}

TEST(ScheduleTrayHint, IsCutAt127Characters) {
  EXPECT_EQ(TrayHint("NO BACKUP ITEMS DEFINED"), "Vaultwick\rNO BACKUP ITEMS DEFINED");
  std::string status;
  for (int i = 0; i < 200; ++i) status += "\xc3\xa5";  // å: two bytes, one character
  std::string hint = TrayHint(status);
  EXPECT_EQ(CodePointCount(hint), 127u);
  EXPECT_EQ(hint, "Vaultwick\r" + Utf8Substr(status, 0, 117));
}

// Local day number half a second after `utc`, so the shown seconds do not hang on rounding.
DayNumber LocalNow(time_t utc) {
  return FileTimeToDayNumber(timespec{utc, 500000000});
}

TEST(ScheduleTickDecision, SummerTimeChangesKeepOneStartADay) {
#ifdef _WIN32
  GTEST_SKIP() << "on Windows the system's time zone counts, and TZ cannot set it to "
                  "Europe/Berlin";
#endif
  testing::ScopedEnv zone("TZ", "Europe/Berlin");
  // 29 March 2026, 01:00 UTC: the clocks jump from 02:00 to 03:00; 02:30 never happens.
  const time_t jump = 1774746000;
  std::vector<BackupItem> rows = {
      Row("/src", "Time of the Day", "2:30:00", At(2026, 3, 28, 2, 30))};
  EXPECT_EQ(Decide(rows, LocalNow(jump - 1)).status, "0:30:00 to backup of /src.");
  EXPECT_EQ(Decide(rows, LocalNow(jump)).startRow, 0u);
  rows[0].SetLastBackupText(DateTimeToText(LocalNow(jump)));
  EXPECT_EQ(Decide(rows, LocalNow(jump + 1)).status, "23:29:58 to backup of /src.");

  // 25 October 2026, 01:00 UTC: the clocks go back from 03:00 to 02:00; 02:30 comes twice.
  const time_t back = 1792890000;
  rows = {Row("/src", "Time of the Day", "2:30:00", At(2026, 10, 24, 2, 30))};
  EXPECT_FALSE(Decide(rows, LocalNow(back - 1801)).startRow);  // 02:29:59 summer time
  EXPECT_EQ(Decide(rows, LocalNow(back - 1800)).startRow, 0u);
  rows[0].SetLastBackupText(DateTimeToText(LocalNow(back - 1800)));
  for (time_t t = back - 1798; t < back + 7200; t += 600)
    EXPECT_FALSE(Decide(rows, LocalNow(t)).startRow) << t;  // not again at 02:30 winter time
  EXPECT_EQ(Decide(rows, LocalNow(back + 1801)).status, "23:59:58 to backup of /src.");

  // A day-long interval counts wall-clock time: due at the same time of day after the jump.
  rows = {Row("/src", "Defined Interval", "24:00:00", At(2026, 3, 28, 12))};
  EXPECT_FALSE(Decide(rows, LocalNow(jump + 9 * 3600 - 1)).startRow);  // 11:59:59 summer time
  EXPECT_EQ(Decide(rows, LocalNow(jump + 9 * 3600)).startRow, 0u);
}

// A host and view that record what the tick applied.
class TickHost : public ScriptedHost {
 public:
  std::vector<std::string> titles, statuses;
  void SetApplicationTitle(const std::string& title) override { titles.push_back(title); }
  void SetStatusText(const std::string& text) override { statuses.push_back(text); }
};

class TickView : public SchedulerView {
 public:
  bool settingsShowing = false;
  std::vector<std::string> hints;
  std::optional<bool> runButtons, pauseVisible;
  std::optional<Rgb> pauseColour, abortColour, statusColour;
  bool SettingsWindowShowing() const override { return settingsShowing; }
  int OverallPosition() const override { return 97; }
  void ShowRunButtons(bool running) override { runButtons = running; }
  void SetPauseButtonVisible(bool visible) override { pauseVisible = visible; }
  void SetPauseButtonColour(Rgb colour) override { pauseColour = colour; }
  void SetAbortButtonColour(Rgb colour) override { abortColour = colour; }
  void SetStatusColour(Rgb colour) override { statusColour = colour; }
  void SetTrayHint(const std::string& hint) override { hints.push_back(hint); }
};

struct BackupCall {
  std::string name, source, target;
  bool operator==(const BackupCall&) const = default;
};

class ScheduleTickHandler : public ::testing::Test {
 protected:
  ScheduleTickHandler()
      : scheduler(
            settings, host, state, view,
            [this](const std::string& name, const std::string& source, const std::string& target) {
              calls.push_back({name, source, target});
              int row = FindBackupRow(settings.backupList, source, target);
              // A failed run puts the stamp back; a run elsewhere has not stamped yet.
              if (row >= 0 && backupResult.verdict != RunVerdict::Failed &&
                  backupResult.verdict != RunVerdict::NotStarted)
                settings.backupList[static_cast<std::size_t>(row)].SetLastBackupText(
                    DateTimeToText(now));
              return backupResult;
            }) {
    scheduler.SetClock([this] { return now; });
  }

  Settings settings;
  TickHost host;
  RunState state;
  TickView view;
  std::vector<BackupCall> calls;
  RunOutcome backupResult{RunVerdict::Succeeded, true};
  DayNumber now = kNoon + 0.5 * kSecond;
  Scheduler scheduler;
};

TEST_F(ScheduleTickHandler, StartsTheDueItemsOneTickAtATime) {
  settings.backupList = {Row("/a", "Defined Interval", "24:00:00", kNoon - 2),
                         Row("/b", "Defined Interval", "24:00:00", kNoon - 2)};
  state.abort = true;
  TickOutcome first = scheduler.Tick();
  EXPECT_TRUE(first.started);
  EXPECT_TRUE(first.run.Succeeded());
  EXPECT_FALSE(state.abort);  // an idle tick clears it before starting
  EXPECT_EQ(calls, (std::vector<BackupCall>{{"/a", "/a", "/a-target"}}));
  EXPECT_TRUE(host.statuses.empty());

  backupResult = {RunVerdict::CompletedWithErrors, true};
  now += kSecond;
  TickOutcome second = scheduler.Tick();
  EXPECT_TRUE(second.started);
  EXPECT_EQ(second.run.verdict, RunVerdict::CompletedWithErrors);
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].source, "/b");

  now += kSecond;
  TickOutcome idle = scheduler.Tick();
  EXPECT_FALSE(idle.started);
  EXPECT_EQ(idle.status, "23:59:57 to backup of /a.");
  EXPECT_EQ(host.statuses.back(), idle.status);
  EXPECT_EQ(view.hints.back(), "Vaultwick\r" + idle.status);
  EXPECT_EQ(view.statusColour, kStatusGreen);
  EXPECT_EQ(view.runButtons, false);
  EXPECT_EQ(view.pauseVisible, false);
}

TEST_F(ScheduleTickHandler, ARunningTickShowsProgressAndLeavesAbortSet) {
  settings.backupList = {Row("/a", "Defined Interval", "24:00:00", kNoon - 2)};
  state.running = true;
  state.abort = true;
  state.SetActiveBackupName("/a");
  TickOutcome outcome = scheduler.Tick();
  EXPECT_FALSE(outcome.started);
  EXPECT_TRUE(state.abort);
  EXPECT_EQ(host.Caption(), "97,0% /a");
  EXPECT_EQ(host.titles, std::vector<std::string>{"97,0% /a"});
  EXPECT_EQ(outcome.status, "Backing up /a..");
  EXPECT_EQ(view.runButtons, true);
  EXPECT_EQ(view.pauseVisible, true);
  EXPECT_EQ(view.abortColour, kLightRed);

  view.settingsShowing = true;
  host.statuses.clear();
  EXPECT_EQ(scheduler.Tick().status, "");
  EXPECT_TRUE(host.statuses.empty());
}

TEST_F(ScheduleTickHandler, AFailedRunIsTriedAgainNoSoonerThanFifteenMinutesLater) {
  settings.backupList = {Row("/a", "Defined Interval", "24:00:00", kNoon - 2)};
  backupResult = {RunVerdict::Failed, false};
  const DayNumber failedAt = now;
  EXPECT_TRUE(scheduler.Tick().started);

  // Half a second off the whole seconds: the status shows whole seconds, cut off.
  now += 0.5 * kSecond;
  const TickOutcome held = scheduler.Tick();
  EXPECT_FALSE(held.started);
  EXPECT_EQ(held.status, "0:14:59 to retry of /a.");
  EXPECT_EQ(view.hints.back(), "Vaultwick\r0:14:59 to retry of /a.");
  now = failedAt + kRetryDelay - kSecond;
  EXPECT_FALSE(scheduler.Tick().started);
  now = failedAt + kRetryDelay;
  EXPECT_TRUE(scheduler.Tick().started);
  EXPECT_EQ(calls.size(), 2u);

  // A host that runs the item elsewhere tells how it ended: a failure holds the item, any
  // other ending lets it go.
  backupResult = {RunVerdict::NotStarted, false};
  now += kRetryDelay;
  EXPECT_TRUE(scheduler.Tick().started);
  scheduler.RunEnded("/a", "/a-target", RunVerdict::Failed);
  now += 0.5 * kSecond;
  EXPECT_EQ(scheduler.Tick().status, "0:14:59 to retry of /a.");
  scheduler.RunEnded("/a", "/a-target", RunVerdict::EndedByUser);
  EXPECT_TRUE(scheduler.Tick().started);
}

// A run that never started (another run was going on, or the start was refused) changes no
// hold: a held item stays held with its count-down, a free item stays free.
TEST_F(ScheduleTickHandler, ARunThatNeverStartedLeavesTheRetryHoldAsItWas) {
  settings.backupList = {Row("/a", "Defined Interval", "24:00:00", kNoon - 2)};
  scheduler.RunEnded("/a", "/a-target", RunVerdict::Failed);
  now += 0.5 * kSecond;
  scheduler.RunEnded("/a", "/a-target", RunVerdict::NotStarted);
  const TickOutcome held = scheduler.Tick();
  EXPECT_FALSE(held.started);
  EXPECT_EQ(held.status, "0:14:59 to retry of /a.");
  EXPECT_TRUE(calls.empty());

  now += kRetryDelay;
  scheduler.RunEnded("/a", "/a-target", RunVerdict::NotStarted);
  backupResult = {RunVerdict::NotStarted, false};
  EXPECT_TRUE(scheduler.Tick().started);
  EXPECT_TRUE(scheduler.Tick().started);  // still free: the run that did not start held nothing
  EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
}  // namespace vw::testing
