// The change rule from a table of record pairs: no disk, only what the inventories hold.
#include <clocale>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/scoped_env.h"
#include "engine/copy_decision.h"
#include "engine/local_time_drive.h"
#include "platform/file_mode.h"

namespace vw {

// Google Test finds this PrintTo through the type's namespace, so a failed verdict check prints
// "Skip", "Copy" or "Fail" instead of a bare number.
void PrintTo(CopyVerdict verdict, std::ostream* out) {
  *out << (verdict == CopyVerdict::Skip ? "Skip" : verdict == CopyVerdict::Copy ? "Copy" : "Fail");
}

namespace {

constexpr std::int64_t kAt = 1600000000000;  // 13 September 2020, 12:26:40 UTC
// The inventory's marker for a time that could not be read; a copy carrying it must give Fail,
// never Skip or Copy.
constexpr std::int64_t kUnreadable = FileInventory::kUnreadableTime;
// A regular file with the permission bits 0644, the mode both sides carry unless a row changes it.
constexpr std::uint32_t kFile = S_IFREG | 0644;

TEST(CopyDecisionTest, TheChangeRuleAndItsLines) {
  // The zone and the time locale are fixed, so the dates in the expected lines read the same on
  // every machine.
  testing::ScopedEnv tz("TZ", "UTC");
  std::setlocale(LC_TIME, "C");
  // The copy's time comes first in the line and the source's second. For example, kAt + 2001 ms is
  // printed as 12:26:42 and kAt - 2001 ms as 12:26:37, because the milliseconds are dropped.
  const std::string timeLine = "..file /s/f time is changed (09/13/2020 12:26:40 to ";
  // One row per pair of records: the source's facts, the backup's facts or nullopt when the backup
  // holds no copy, the expected verdict and mode flag, and the lines the notes turn into.
  struct Case {
    const char* what;
    FileFacts source;
    std::optional<FileFacts> copy;
    CopyVerdict verdict;
    // Expected true only where size and time match and just the permission bits differ. It stays
    // false when the copy's mode has no known file type.
    bool carryModeBits;
    std::vector<std::string> lines;        // always written
    std::vector<std::string> actionLines;  // written with all actions shown
  } cases[] = {
      {"new file", {4, kAt, kFile}, std::nullopt, CopyVerdict::Copy, false, {}, {}},
      {"identical", {4, kAt, kFile}, FileFacts{4, kAt, kFile}, CopyVerdict::Skip, false, {}, {}},
      {"2000 ms newer",
       {4, kAt + 2000, kFile},
       FileFacts{4, kAt, kFile},
       CopyVerdict::Skip,
       false,
       {},
       {}},
      {"2000 ms older",
       {4, kAt - 2000, kFile},
       FileFacts{4, kAt, kFile},
       CopyVerdict::Skip,
       false,
       {},
       {}},
      {"2001 ms newer",
       {4, kAt + 2001, kFile},
       FileFacts{4, kAt, kFile},
       CopyVerdict::Copy,
       false,
       {},
       {timeLine + "09/13/2020 12:26:42)"}},
      {"2001 ms older",
       {4, kAt - 2001, kFile},
       FileFacts{4, kAt, kFile},
       CopyVerdict::Copy,
       false,
       {},
       {timeLine + "09/13/2020 12:26:37)"}},
      {"size changed",
       {6, kAt, kFile},
       FileFacts{4, kAt, kFile},
       CopyVerdict::Copy,
       false,
       {},
       {"..file /s/f size is changed (4 Byte(s) to 6 Byte(s))"}},
      {"size and time changed: one line",
       {6, kAt + 86400000, kFile},
       FileFacts{4, kAt, kFile},
       CopyVerdict::Copy,
       false,
       {},
       {"..file /s/f size is changed (4 Byte(s) to 6 Byte(s))"}},
      {"link in the backup",
       {4, kAt, kFile},
       FileFacts{4, kAt, S_IFLNK | 0777},
       CopyVerdict::Copy,
       false,
       {},
       {timeLine + "09/13/2020 12:26:40)"}},
      {"copy's time unreadable",
       {4, kAt, kFile},
       FileFacts{4, kUnreadable, kFile},
       CopyVerdict::Fail,
       false,
       {"..couldn't retrieve /m/f time"},
       {}},
      {"copy's size unreadable",
       {4, kAt, kFile},
       FileFacts{-1, kAt, kFile},
       CopyVerdict::Fail,
       false,
       {"..couldn't retrieve /m/f size"},
       {}},
      {"both unreadable",
       {4, kAt, kFile},
       FileFacts{-1, kUnreadable, S_IFLNK | 0777},
       CopyVerdict::Fail,
       false,
       {"..couldn't retrieve /m/f time", "..couldn't retrieve /m/f size"},
       {}},
      {"only the permission bits differ",
       {4, kAt, S_IFREG | 0600},
       FileFacts{4, kAt, kFile},
       CopyVerdict::Skip,
       true,
       {},
       {}},
      {"a copy of no known type keeps its bits",
       {4, kAt, kFile},
       FileFacts{4, kAt, 0},
       CopyVerdict::Skip,
       false,
       {},
       {}},
  };
  // The rows show the time tolerance: 2000 ms either way is still unchanged and 2001 ms is a
  // change. When the size differs too, only the size line is written. A link in the backup is
  // copied over even at an equal time.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Two arguments leave the hour-shift rule off.
    const CopyDecision decision = DecideCopy(c.source, c.copy);
    EXPECT_EQ(decision.verdict, c.verdict);
    EXPECT_EQ(decision.carryModeBits, c.carryModeBits);
    std::vector<std::string> lines, actionLines;
    // Notes are split by IsActionNote into lines that are always written and lines written only
    // with all actions shown. c.copy.value() would throw on the "new file" row, so that row
    // depends on DecideCopy giving no notes when there is no copy.
    for (const CopyNote note : decision.notes)
      (IsActionNote(note) ? actionLines : lines)
          .push_back(CopyNoteLine(note, c.source, c.copy.value(), "/s/f", "/m/f"));
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(actionLines, c.actionLines);
  }
}

// FAT drives move every file's time by an hour at each daylight-saving change. The rule holds
// only where the setting is on and the target's file system stores local times: elsewhere an
// edit of the same size made an hour later would never be copied.
TEST(CopyDecisionTest, AnHourShiftCountsAsUnchangedOnlyOnALocalTimeTargetWhenAsked) {
  // One hour in milliseconds, the unit of FileFacts times.
  constexpr std::int64_t kHour = 3600 * 1000;
  // asked is the verdict with the rule on and a local-time target; notAsked is the verdict in
  // every other case.
  const struct {
    std::int64_t apart;  // the source's time minus the copy's
    CopyVerdict asked, notAsked;
  } cases[] = {
      {kHour, CopyVerdict::Skip, CopyVerdict::Copy},
      {-kHour, CopyVerdict::Skip, CopyVerdict::Copy},
      {kHour + 1000, CopyVerdict::Skip, CopyVerdict::Copy},
      {kHour - 1000, CopyVerdict::Skip, CopyVerdict::Copy},
      {-kHour - 1000, CopyVerdict::Skip, CopyVerdict::Copy},
      {kHour + 2000, CopyVerdict::Skip, CopyVerdict::Copy},
      {kHour + 2001, CopyVerdict::Copy, CopyVerdict::Copy},
      {kHour - 2001, CopyVerdict::Copy, CopyVerdict::Copy},
      {kHour + 3000, CopyVerdict::Copy, CopyVerdict::Copy},
      {2 * kHour, CopyVerdict::Copy, CopyVerdict::Copy},
      {1000, CopyVerdict::Skip, CopyVerdict::Skip},
  };
  // The first field is the setting and the second says whether the target stores local times, as
  // the calls below use them.
  const HourShiftRule onLocalTimes{true, true};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.apart);
    // Same size on both sides, so only the time gap decides. An hour within 2000 ms either way is
    // skipped: kHour + 2000 gives Skip and kHour + 2001 gives Copy.
    const FileFacts source{4, kAt + c.apart, kFile};
    const FileFacts copy{4, kAt, kFile};
    const CopyDecision asked = DecideCopy(source, copy, onLocalTimes);
    EXPECT_EQ(asked.verdict, c.asked);
    // Passed over by the rule alone: one line with all actions shown.
    const bool byTheRule = c.asked == CopyVerdict::Skip && c.notAsked == CopyVerdict::Copy;
    // A gap of 1000 ms is skipped by the ordinary tolerance, so it must carry no HourShift note.
    // Only skips the rule alone grants carry one.
    if (byTheRule)
      EXPECT_EQ(asked.notes, std::vector<CopyNote>{CopyNote::HourShift});
    else
      for (const CopyNote note : asked.notes) EXPECT_NE(note, CopyNote::HourShift);
    EXPECT_EQ(DecideCopy(source, copy).verdict, c.notAsked);                 // off by default
    EXPECT_EQ(DecideCopy(source, copy, {true, false}).verdict, c.notAsked);  // a target in UTC
    // The setting is off on a local-time target.
    EXPECT_EQ(DecideCopy(source, copy, {false, true}).verdict, c.notAsked);
    // A size change is a change whatever the time.
    EXPECT_EQ(DecideCopy({5, kAt + c.apart, kFile}, copy, onLocalTimes).verdict, CopyVerdict::Copy);
  }

  // The times in the line below are formatted in UTC, so the zone is fixed here.
  testing::ScopedEnv tz("TZ", "UTC");
  std::setlocale(LC_TIME, "C");
  // The source is exactly an hour newer: the line reads the copy's 12:26:40 to the source's
  // 13:26:40.
  const FileFacts source{4, kAt + kHour, kFile}, copy{4, kAt, kFile};
  const CopyDecision passed = DecideCopy(source, copy, onLocalTimes);
  ASSERT_EQ(passed.notes.size(), 1u);
  // An action note, so the line appears only when all actions are shown.
  EXPECT_TRUE(IsActionNote(passed.notes[0]));
  EXPECT_EQ(CopyNoteLine(passed.notes[0], source, copy, "/s/f", "/m/f"),
            "..file /s/f time is an hour from its copy's (09/13/2020 12:26:40 to 09/13/2020 "
            "13:26:40), taken as unchanged on a drive that stores local times");
}

// FAT and exFAT by their statfs magic; a test folder is on neither.
TEST(CopyDecisionTest, LocalTimeFileSystemsByTheirMagic) {
  EXPECT_TRUE(IsLocalTimeFileSystem(0x4d44));       // msdos, vfat
  EXPECT_TRUE(IsLocalTimeFileSystem(0x2011BAB0));   // exfat
  EXPECT_FALSE(IsLocalTimeFileSystem(0xEF53));      // ext2/3/4
  EXPECT_FALSE(IsLocalTimeFileSystem(0x01021994));  // tmpfs
  EXPECT_FALSE(IsLocalTimeFileSystem(0x5346544e));  // ntfs
  // A system folder that is neither FAT nor exFAT.
  EXPECT_FALSE(StoresLocalTimes("/proc"));
  // A path that cannot be examined answers false rather than failing.
  EXPECT_FALSE(StoresLocalTimes("/no/such/folder"));
}

}  // namespace
}  // namespace vw
