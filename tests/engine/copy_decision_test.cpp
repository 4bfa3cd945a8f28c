// The change rule from a table of record pairs: no disk, only what the inventories hold.
#include <sys/stat.h>

#include <clocale>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "common/scoped_env.h"
#include "engine/copy_decision.h"

namespace vw {

void PrintTo(CopyVerdict verdict, std::ostream* out) {
  *out << (verdict == CopyVerdict::Skip ? "Skip" : verdict == CopyVerdict::Copy ? "Copy" : "Fail");
}

namespace {

constexpr std::int64_t kAt = 1600000000000;  // 13 September 2020, 12:26:40 UTC
constexpr std::int64_t kUnreadable = FileInventory::kUnreadableTime;
constexpr std::uint32_t kFile = S_IFREG | 0644;

TEST(CopyDecisionTest, TheChangeRuleAndItsLines) {
  testing::ScopedEnv tz("TZ", "UTC");
  std::setlocale(LC_TIME, "C");
  const std::string timeLine = "..file /s/f time is changed (09/13/2020 12:26:40 to ";
  struct Case {
    const char* what;
    FileFacts source;
    std::optional<FileFacts> copy;
    CopyVerdict verdict;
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const CopyDecision decision = DecideCopy(c.source, c.copy);
    EXPECT_EQ(decision.verdict, c.verdict);
    EXPECT_EQ(decision.carryModeBits, c.carryModeBits);
    std::vector<std::string> lines, actionLines;
    for (const CopyNote note : decision.notes)
      (IsActionNote(note) ? actionLines : lines)
          .push_back(CopyNoteLine(note, c.source, c.copy.value(), "/s/f", "/m/f"));
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(actionLines, c.actionLines);
  }
}

// FAT drives move every file's time by an hour at each daylight-saving change.
TEST(CopyDecisionTest, AnHourShiftCountsAsUnchangedOnlyWhenAsked) {
  constexpr std::int64_t kHour = 3600 * 1000;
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
  for (const auto& c : cases) {
    SCOPED_TRACE(c.apart);
    const FileFacts source{4, kAt + c.apart, kFile};
    const FileFacts copy{4, kAt, kFile};
    EXPECT_EQ(DecideCopy(source, copy, true).verdict, c.asked);
    EXPECT_EQ(DecideCopy(source, copy).verdict, c.notAsked);  // off by default
    // A size change is a change whatever the time.
    EXPECT_EQ(DecideCopy({5, kAt + c.apart, kFile}, copy, true).verdict, CopyVerdict::Copy);
  }
}

}  // namespace
}  // namespace vw
