#include "util/datetime.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <tuple>

#include "common/scoped_env.h"
#include "util/date_formats.h"
#include "util/date_text.h"

#ifdef _WIN32
#include <windows.h>

#include "util/windows_time_zone.h"
#endif

namespace vw {
namespace {

using vw::testing::ScopedEnv;

DayNumber At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
  return EncodeDateTime({y, mo, d, h, mi, s, ms});
}

// UTC seconds of a civil time, for building file times.
time_t Utc(int y, int mo, int d, int h, int mi, int s) {
  const auto days = static_cast<time_t>(At(y, mo, d)) - 25569;  // 25569 is 1970-01-01
  return days * 86400 + (h * 60 + mi) * 60 + s;
}

// Why the tests cannot run in the zone `tz` (set with ScopedEnv before), or nothing. TZ chooses
// the C library's zone; on Windows the system's zone counts and TZ changes nothing, so there
// only a system zone that is already UTC will do.
std::optional<std::string> WhyNotInZone([[maybe_unused]] const std::string& tz) {
#ifdef _WIN32
  TIME_ZONE_INFORMATION zone{};
  const DWORD id = GetTimeZoneInformation(&zone);
  const bool utc = zone.Bias == 0 && (id == TIME_ZONE_ID_UNKNOWN || zone.DaylightBias == 0);
  if (tz == "UTC" && utc) return std::nullopt;
  return "on Windows the system's time zone counts, and TZ cannot set it to " + tz;
#else
  return std::nullopt;
#endif
}

// The tests expect the C locale's date and time formats unless they pass their own.
class UtilDateTimeText : public ::testing::Test {
 protected:
  void SetUp() override { setlocale(LC_TIME, "C"); }
};

TEST(UtilDayNumbers, EncodeAndDecode) {
  EXPECT_EQ(At(1899, 12, 30), 0);
  EXPECT_EQ(At(1900, 1, 1), 2);
  EXPECT_EQ(At(1970, 1, 1), 25569);
  EXPECT_EQ(At(2000, 1, 1, 12), 36526.5);
  EXPECT_EQ(At(2000, 2, 29), 36585);
  // Before the epoch the time of day still counts forward: 29 Dec 1899 06:00 is -1.25.
  EXPECT_EQ(At(1899, 12, 29, 6), -1.25);

  const DateTimeParts p = DecodeDateTime(-1.25);
  EXPECT_EQ(p.year, 1899);
  EXPECT_EQ(p.month, 12);
  EXPECT_EQ(p.day, 29);
  EXPECT_EQ(p.hour, 6);

  // Decoding rounds to the millisecond: eight hours is 8:00:00.000, not 7:59:59.999.
  const DateTimeParts eight = DecodeDateTime(8.0 / 24);
  EXPECT_EQ(eight.hour, 8);
  EXPECT_EQ(eight.minute, 0);
  EXPECT_EQ(eight.millisecond, 0);

  std::mt19937 random(20261216);
  for (int n = 0; n < 2000; ++n) {
    const DateTimeParts in{
        static_cast<int>(1 + random() % 9999), static_cast<int>(1 + random() % 12),
        static_cast<int>(1 + random() % 28),   static_cast<int>(random() % 24),
        static_cast<int>(random() % 60),       static_cast<int>(random() % 60),
        static_cast<int>(random() % 1000)};
    const DateTimeParts out = DecodeDateTime(EncodeDateTime(in));
    EXPECT_EQ(
        std::tie(out.year, out.month, out.day, out.hour, out.minute, out.second, out.millisecond),
        std::tie(in.year, in.month, in.day, in.hour, in.minute, in.second, in.millisecond));
  }
}

TEST(UtilFileTimes, UtcToLocalWithTheRulesOfThatDate) {
  ScopedEnv tz("TZ", "Europe/Helsinki");
  if (const auto why = WhyNotInZone("Europe/Helsinki")) GTEST_SKIP() << *why;
  const struct {
    time_t utc;
    DayNumber local;
  } cases[] = {
      // Spring forward on 29 March 2026: 03:00 EET becomes 04:00 EEST.
      {Utc(2026, 3, 29, 0, 59, 59), At(2026, 3, 29, 2, 59, 59)},
      {Utc(2026, 3, 29, 1, 0, 0), At(2026, 3, 29, 4, 0, 0)},
      // Fall back on 25 October 2026: 04:00 EEST becomes 03:00 EET.
      {Utc(2026, 10, 25, 0, 59, 59), At(2026, 10, 25, 3, 59, 59)},
      {Utc(2026, 10, 25, 1, 0, 0), At(2026, 10, 25, 3, 0, 0)},
      {Utc(2026, 7, 1, 9, 0, 0), At(2026, 7, 1, 12, 0, 0)},
      {Utc(1960, 6, 15, 12, 0, 0), At(1960, 6, 15, 14, 0, 0)},  // before 1970, no summer time
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileTimeToDayNumber({c.utc, 0}), c.local) << c.utc;
    // Every local time that exists once converts back to the same instant.
    if (c.utc == Utc(2026, 10, 25, 0, 59, 59) || c.utc == Utc(2026, 10, 25, 1, 0, 0)) continue;
    const std::optional<struct timespec> back = DayNumberToFileTime(c.local);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->tv_sec, c.utc);
    EXPECT_EQ(back->tv_nsec, 0);
  }
}

TEST(UtilFileTimes, MillisecondsTruncatedAndKept) {
  ScopedEnv tz("TZ", "UTC");
  if (const auto why = WhyNotInZone("UTC")) GTEST_SKIP() << *why;
  EXPECT_EQ(FileTimeToDayNumber({0, 999999999}), At(1970, 1, 1, 0, 0, 0, 999));
  EXPECT_EQ(FileTimeToDayNumber({-1, 500000000}), At(1969, 12, 31, 23, 59, 59, 500));

  std::optional<struct timespec> t = DayNumberToFileTime(At(2020, 5, 6, 7, 8, 9, 123));
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->tv_sec, Utc(2020, 5, 6, 7, 8, 9));
  EXPECT_EQ(t->tv_nsec, 123000000);

  t = DayNumberToFileTime(0);  // 30 December 1899 is far before time_t 0
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->tv_sec, Utc(1899, 12, 30, 0, 0, 0));
  EXPECT_EQ(FileTimeToDayNumber(*t), 0);

  EXPECT_FALSE(DayNumberToFileTime(std::nan("")).has_value());
  EXPECT_FALSE(DayNumberToFileTime(1e12).has_value());
}

TEST(UtilFileTimes, OldDatesRoundTripInAZoneWithLocalMeanTime) {
  ScopedEnv tz("TZ", "Europe/Helsinki");
  if (const auto why = WhyNotInZone("Europe/Helsinki")) GTEST_SKIP() << *why;
  std::optional<struct timespec> t = DayNumberToFileTime(0);
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(FileTimeToDayNumber(*t), 0);
  t = DayNumberToFileTime(At(1969, 7, 20, 20, 17, 40));
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(FileTimeToDayNumber(*t), At(1969, 7, 20, 20, 17, 40));
}

#ifdef _WIN32
// The Windows zone rules as a zone record holds them: Helsinki's, every year alike (Windows
// keeps no history before the records it has, so 1960 is left out here).
TEST(UtilFileTimes, WindowsZoneRecordsWithTheRulesOfThatDate) {
  TIME_ZONE_INFORMATION helsinki{};
  helsinki.Bias = -120;
  helsinki.DaylightBias = -60;
  helsinki.StandardDate = {0, 10, 0, 5, 4, 0, 0, 0};  // last Sunday of October, 04:00
  helsinki.DaylightDate = {0, 3, 0, 5, 3, 0, 0, 0};   // last Sunday of March, 03:00
  const struct {
    time_t utc;
    DayNumber local;
    bool once;  // the local time exists only once
  } cases[] = {
      {Utc(2026, 3, 29, 0, 59, 59), At(2026, 3, 29, 2, 59, 59), true},
      {Utc(2026, 3, 29, 1, 0, 0), At(2026, 3, 29, 4, 0, 0), true},
      {Utc(2026, 10, 25, 0, 59, 59), At(2026, 10, 25, 3, 59, 59), false},
      {Utc(2026, 10, 25, 1, 0, 0), At(2026, 10, 25, 3, 0, 0), false},
      {Utc(2026, 7, 1, 9, 0, 0), At(2026, 7, 1, 12, 0, 0), true},
      {Utc(1899, 12, 30, 10, 0, 0), At(1899, 12, 30, 12, 0, 0), true},
  };
  for (const auto& c : cases) {
    const std::optional<DateTimeParts> local = LocalTimeIn(helsinki, c.utc);
    ASSERT_TRUE(local.has_value()) << c.utc;
    EXPECT_EQ(EncodeDateTime(*local), c.local) << c.utc;
    if (c.once) {
      EXPECT_EQ(UtcSecondsIn(helsinki, DecodeDateTime(c.local)), c.utc) << c.utc;
    }
  }
  EXPECT_FALSE(LocalTimeIn(helsinki, Utc(1600, 12, 31, 0, 0, 0)).has_value());  // before 1601
}
#endif

TEST(UtilFileTimes, NowIsNearTheClock) {
  ScopedEnv tz("TZ", "UTC");
  if (const auto why = WhyNotInZone("UTC")) GTEST_SKIP() << *why;
  const DayNumber expected = 25569 + static_cast<double>(time(nullptr)) / 86400;
  EXPECT_NEAR(Now(), expected, 5.0 / 86400);
}

TEST_F(UtilDateTimeText, CLocaleUsesFourDigitYears) {
  const DateTimeFormats formats = LocaleDateTimeFormats();
  EXPECT_EQ(formats.date, "%m/%d/%Y");
  EXPECT_EQ(formats.time, "%H:%M:%S");

  EXPECT_EQ(DateToText(At(2026, 3, 9, 14, 5, 9)), "03/09/2026");
  EXPECT_EQ(TimeToText(At(2026, 3, 9, 14, 5, 9)), "14:05:09");
  EXPECT_EQ(TimeDigits(At(2026, 3, 9, 14, 5, 9)), "140509");
  EXPECT_EQ(DateTimeToText(At(2026, 3, 9, 14, 5, 9)), "03/09/2026 14:05:09");
  // Exactly midnight leaves the time out.
  EXPECT_EQ(DateTimeToText(At(2026, 3, 9)), "03/09/2026");
  EXPECT_EQ(DateTimeToText(0), "12/30/1899");
  EXPECT_EQ(DateTimeToText(At(1899, 12, 29, 6)), "12/29/1899 06:00:00");
}

TEST_F(UtilDateTimeText, ReadsBothFormsAndRefusesOthers) {
  const struct {
    const char* text;
    DayNumber value;
  } good[] = {
      {"03/09/2026 14:05:09", At(2026, 3, 9, 14, 5, 9)},
      {"03/09/2026", At(2026, 3, 9)},
      {"  12/30/1899  ", 0},
      {"12/29/1899 06:00:00", -1.25},
      {"02/29/2000 23:59:59", At(2000, 2, 29, 23, 59, 59)},
  };
  for (const auto& c : good) EXPECT_EQ(TextToDateTime(c.text), c.value) << c.text;
  for (const char* text :
       {"", "hello", "13/01/2026", "02/30/2026", "02/29/2025", "02/28/2026 25:00:00",
        "02/28/2026 10:61:00", "02/28/2026 junk", "02/28/2026 10:00:00 x"})
    EXPECT_EQ(TextToDateTime(text), std::nullopt) << text;
}

// Besides the locale's own form the reader takes the forms another program or locale may
// have stored: ISO and day.month.year dates, dotted times, AM/PM in any letter case.
TEST_F(UtilDateTimeText, ReadsTheFormsOtherLocalesWrite) {
  const struct {
    const char* text;
    DayNumber value;
  } good[] = {
      {"2026-03-09 14:05:09", At(2026, 3, 9, 14, 5, 9)},
      {"2026-03-09", At(2026, 3, 9)},
      {"09.03.2026 14:05:09", At(2026, 3, 9, 14, 5, 9)},
      {"09.03.2026 14.05.09", At(2026, 3, 9, 14, 5, 9)},
      {"03/09/2026 02:05:09 PM", At(2026, 3, 9, 14, 5, 9)},
      {"03/09/2026 2:05:09 pm", At(2026, 3, 9, 14, 5, 9)},
      {"03/09/2026 12:00:01 AM", At(2026, 3, 9, 0, 0, 1)},
      {"03/09/2026 12:30:00 PM", At(2026, 3, 9, 12, 30)},
      {"09.03.2026 11:59:59 AM ", At(2026, 3, 9, 11, 59, 59)},
  };
  for (const auto& c : good) EXPECT_EQ(TextToDateTime(c.text), c.value) << c.text;
  for (const char* text :
       {"03/09/2026 13:05:09 PM", "03/09/2026 00:05:09 AM", "03/09/2026 02:05:09 XM",
        "03/09/2026 02:05:09PMX", "31.02.2026", "2026-13-01", "09.03.2026 14:05"})
    EXPECT_EQ(TextToDateTime(text), std::nullopt) << text;
}

TEST(UtilDateTimeFormatsTest, NormalizedForReadBack) {
  const struct {
    const char* in;
    const char* out;
  } dates[] = {
      {"%m/%d/%y", "%m/%d/%Y"},  {"%D", "%m/%d/%Y"},
      {"%d.%m.%Ey", "%d.%m.%Y"}, {"%F", "%Y-%m-%d"},
      {"%e %b %y", "%e %b %Y"},  {"%Y\u5E74%m\u6708%d\u65E5", "%Y\u5E74%m\u6708%d\u65E5"},
      {"%a", "%Y-%m-%d"},        {"%%d/%m/%Y", "%Y-%m-%d"},  // a date without a day
  };
  for (const auto& c : dates) EXPECT_EQ(NormalizeDateFormat(c.in), c.out) << c.in;

  EXPECT_EQ(NormalizeTimeFormat("%T", true), "%H:%M:%S");
  EXPECT_EQ(NormalizeTimeFormat("%r", true), "%I:%M:%S %p");
  EXPECT_EQ(NormalizeTimeFormat("%I:%M:%S %p", false), "%H:%M:%S");  // no AM/PM texts
  EXPECT_EQ(NormalizeTimeFormat("%I:%M:%S", true), "%H:%M:%S");      // no AM/PM in the text
  EXPECT_EQ(NormalizeTimeFormat("%H:%M", true), "%H:%M:%S");         // seconds are needed
  EXPECT_EQ(NormalizeTimeFormat("%OH.%OM.%OS", true), "%H.%M.%S");
  EXPECT_EQ(NormalizeTimeFormat("%I:%M:%S %p %Z", true), "%I:%M:%S %p");  // no zone names
  EXPECT_EQ(NormalizeTimeFormat("%Z %I:%M:%S %p", true), "%I:%M:%S %p");
  // Flags are kept (strptime reads them alike); the checks see through them.
  EXPECT_EQ(NormalizeDateFormat("%-d/%-m/%y"), "%-d/%-m/%Y");
  EXPECT_EQ(NormalizeDateFormat("%A %d %b %Y"), "%A %d %b %Y");
}

// Every text written reads back to the same second, for several locale-like formats.
TEST_F(UtilDateTimeText, EveryTextReadsBackToTheSameSecond) {
  const DateTimeFormats formats[] = {
      {"%m/%d/%Y", "%H:%M:%S"},    {"%d.%m.%Y", "%H.%M.%S"},
      {"%Y-%m-%d", "%H:%M:%S"},    {"%e %b %Y", "%I:%M:%S %p"},  // twelve-hour clock, month names
      {"%-d/%-m/%Y", "%-H:%M:%S"}, {"%A %d %b %Y", "%T"},
  };
  std::mt19937 random(1899);
  for (const DateTimeFormats& f : formats) {
    for (const DayNumber fixed :
         {0.0, -1.25, At(1969, 12, 31, 23, 59, 59), At(1970, 1, 1), At(2026, 3, 29, 3, 30),
          At(2026, 10, 25, 3, 30), At(2026, 1, 1, 12), At(2026, 1, 1, 0, 0, 1)}) {
      const std::string text = DateTimeToText(fixed, f);
      EXPECT_EQ(TextToDateTime(text, f), fixed) << text;
    }
    for (int n = 0; n < 500; ++n) {
      // Any day number between 1800 and 2200, with milliseconds.
      const DayNumber value = -36500 + (random() % 146000000000ull) / 1e6;
      const std::string text = DateTimeToText(value, f);
      const std::optional<DayNumber> back = TextToDateTime(text, f);
      ASSERT_TRUE(back.has_value()) << text;
      EXPECT_LT(std::abs(*back - value) * 86400, 1.0) << text;
      EXPECT_EQ(DateTimeToText(*back, f), text);
    }
  }
}

#ifdef _WIN32
// Outside the C locale the user's regional settings serve; whatever they are, what is written
// reads back, also through the tolerant reader.
TEST_F(UtilDateTimeText, TheUsersRegionalFormatsReadBack) {
  ASSERT_NE(setlocale(LC_TIME, ""), nullptr);
  const DateTimeFormats formats = LocaleDateTimeFormats();
  for (const DayNumber value : {0.0, At(2026, 3, 9, 14, 5, 9), At(1999, 12, 31, 0, 0, 1)}) {
    const std::string text = DateTimeToText(value);
    EXPECT_EQ(TextToDateTime(text), value)
        << text << " (" << formats.date << " " << formats.time << ")";
  }
  setlocale(LC_TIME, "C");
}
#endif

TEST_F(UtilDateTimeText, TwelveHourClockTexts) {
  const DateTimeFormats f{"%m/%d/%Y", "%I:%M:%S %p"};
  EXPECT_EQ(DateTimeToText(At(2026, 3, 9, 14, 5, 9), f), "03/09/2026 02:05:09 PM");
  EXPECT_EQ(DateTimeToText(At(2026, 3, 9, 0, 0, 1), f), "03/09/2026 12:00:01 AM");
  EXPECT_EQ(TextToDateTime("03/09/2026 12:30:00 PM", f), At(2026, 3, 9, 12, 30));
}

}  // namespace
}  // namespace vw

namespace vw {
namespace {

// Windows pictures of the short date and long time as the formats the texts are written in.
TEST(UtilDateTimeFormatsTest, WindowsPicturesAsFormats) {
  const struct {
    const char* picture;
    const char* format;
    const char* normalized;
  } dates[] = {
      {"M/d/yyyy", "%-m/%-d/%Y", "%-m/%-d/%Y"},
      {"dd.MM.yyyy", "%d.%m.%Y", "%d.%m.%Y"},
      {"yyyy-MM-dd", "%Y-%m-%d", "%Y-%m-%d"},
      {"d/M/yy", "%-d/%-m/%y", "%-d/%-m/%Y"},  // two-digit years never read back
      {"dd MMM yyyy", "%d %b %Y", "%d %b %Y"},
      {"dddd, MMMM d, yyyy", "%A, %B %-d, %Y", "%A, %B %-d, %Y"},
      {"yyyy'\u5E74'M'\u6708'd'\u65E5'", "%Y\u5E74%-m\u6708%-d\u65E5",
       "%Y\u5E74%-m\u6708%-d\u65E5"},
      {"d 'de' MMMM 'd''a' yyyy", "%-d de %B d'a %Y", "%-d de %B d'a %Y"},
      {"gg yyyy/MM/dd", " %Y/%m/%d", "%Y/%m/%d"},  // the era is left out
      {"d%M", "%-d%%%-m", "%Y-%m-%d"},             // "%" is a literal; no year: ISO
  };
  for (const auto& c : dates) {
    EXPECT_EQ(FormatFromLocalePicture(c.picture), c.format) << c.picture;
    EXPECT_EQ(NormalizeDateFormat(FormatFromLocalePicture(c.picture)), c.normalized) << c.picture;
  }
  const struct {
    const char* picture;
    const char* normalized;
  } times[] = {
      {"h:mm:ss tt", "%-I:%M:%S %p"}, {"HH:mm:ss", "%H:%M:%S"},
      {"H.mm.ss", "%-H.%M.%S"},       {"tt h:mm:ss", "%p %-I:%M:%S"},
      {"HH:mm", "%H:%M:%S"},          {"h:mm:ss", "%H:%M:%S"},  // twelve hours, no AM/PM
  };
  for (const auto& c : times)
    EXPECT_EQ(NormalizeTimeFormat(FormatFromLocalePicture(c.picture), true), c.normalized)
        << c.picture;
}

// The hand-written writer and reader that serve where the C runtime has no strptime.
TEST(UtilDateText, WritesAndReadsTheConversionsItKnows) {
  const DateNames english = EnglishDateNames();
  DateNames german = english;
  german.months[2] = "M\u00E4rz";
  german.shortMonths[2] = "M\u00E4r";
  german.weekdays[1] = "Montag";
  german.am = german.pm = "";
  const DateTimeParts parts{2026, 3, 9, 14, 5, 9, 0};
  const struct {
    const char* format;
    const DateNames& names;
    const char* text;
  } cases[] = {
      {"%m/%d/%Y %H:%M:%S", english, "03/09/2026 14:05:09"},
      {"%-m/%-d/%Y %-I:%M:%S %p", english, "3/9/2026 2:05:09 PM"},
      {"%e %b %Y %T", english, " 9 Mar 2026 14:05:09"},
      {"%A %d %B %Y %r", english, "Monday 09 March 2026 02:05:09 PM"},
      {"%^a %D %R %P", english, "MON 03/09/26 14:05 pm"},
      {"%d. %B %Y %k.%M.%S", german, "09. M\u00E4rz 2026 14.05.09"},
      {"%F%n%l%t%%", english, "2026-03-09\n 2\t%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WriteDateText(parts, c.format, c.names), c.text) << c.format;
    DateTimeParts read;
    const char* rest = ReadDateText(c.text, c.format, c.names, read);
    ASSERT_NE(rest, nullptr) << c.format;
    EXPECT_EQ(*rest, '\0') << c.format;
    EXPECT_EQ(std::tie(read.year, read.month, read.day),
              std::tie(parts.year, parts.month, parts.day))
        << c.format;
  }
  EXPECT_EQ(WriteDateText({999, 1, 2, 0, 0, 0, 0}, "%Y", english), "0999");
  EXPECT_EQ(WriteDateText({2026, 1, 1, 0, 0, 0, 0}, "%I %p", english), "12 AM");
  EXPECT_EQ(WriteDateText({2026, 1, 1, 12, 0, 0, 0}, "%I %p", english), "12 PM");
}

TEST(UtilDateText, ReadsLikeStrptime) {
  const DateNames names = EnglishDateNames();
  const struct {
    const char* text;
    const char* format;
    int hour, minute;
  } good[] = {
      {"12:30 am", "%I:%M %p", 0, 30},  {"12:30 PM", "%I:%M %p", 12, 30},
      {" 1:05 pm", "%I:%M %p", 13, 5},  {"7:5", "%H:%M", 7, 5},
      {"07   :   05", "%H : %M", 7, 5},  // a blank takes any run of blanks
  };
  for (const auto& c : good) {
    DateTimeParts read;
    ASSERT_NE(ReadDateText(c.text, c.format, names, read), nullptr) << c.text;
    EXPECT_EQ(read.hour, c.hour) << c.text;
    EXPECT_EQ(read.minute, c.minute) << c.text;
  }
  const struct {
    const char* text;
    const char* format;
  } bad[] = {
      {"13:00 PM", "%I:%M %p"}, {"24:00", "%H:%M"},       {"10:60", "%H:%M"},
      {"10-00", "%H:%M"},       {"2026-13-01", "%F"},     {"2026-02-32", "%F"},
      {"Foo 2026", "%b %Y"},    {"10:00 XM", "%I:%M %p"}, {"10:00", "%H:%M %Q"},
  };
  for (const auto& c : bad) {
    DateTimeParts read;
    EXPECT_EQ(ReadDateText(c.text, c.format, names, read), nullptr) << c.text;
  }
  // What follows the format is left to the caller.
  DateTimeParts read;
  const char* text = "03/09/2026 rest";
  EXPECT_EQ(ReadDateText(text, "%m/%d/%Y", names, read), text + 10);
}

}  // namespace
}  // namespace vw
