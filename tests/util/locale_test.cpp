// The date-time texts and decimals under real locales, compiled for the test into a private
// folder (LOCPATH) from the system's locale sources; skipped where those are not installed.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#endif

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/scoped_env.h"
#include "common/temp_dir.h"
#include "util/date_formats.h"
#include "util/datetime.h"
#include "util/text.h"

namespace vw {
namespace {

using vw::testing::ScopedEnv;
using vw::testing::TempDir;

DayNumber At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return EncodeDateTime({y, mo, d, h, mi, s, 0});
}

#ifdef _WIN32
// Windows takes the date and time formats from the user's regional settings, whatever
// setlocale says beyond "C"; there are no locale sources to compile.
constexpr const char* kNoLocaleSources =
    "Windows reads the formats from the user's regional settings; no locales to compile";
bool HaveLocaleSources() {
  return false;
}
bool CompileLocale(const TempDir&, const std::string&, const std::string&, const std::string&) {
  return false;
}
#else
constexpr const char* kNoLocaleSources = "no localedef or locale sources";
bool HaveLocaleSources() {
  struct stat st {};
  return std::system("command -v localedef >/dev/null 2>&1") == 0 &&
         stat("/usr/share/i18n/locales/en_US", &st) == 0 &&
         stat("/usr/share/i18n/locales/en_GB", &st) == 0 &&
         stat("/usr/share/i18n/locales/de_DE", &st) == 0;
}

// Builds locale `name` in `folder` from the given category sources.
bool CompileLocale(const TempDir& dir, const std::string& name, const std::string& time,
                   const std::string& numeric) {
  std::string source = "LC_TIME\ncopy \"" + time + "\"\nEND LC_TIME\n";
  if (!numeric.empty()) source += "LC_NUMERIC\ncopy \"" + numeric + "\"\nEND LC_NUMERIC\n";
  const std::string file = dir.WriteFile(name + ".src", source);
  // -c: the categories left out are not needed; localedef then answers 1 with warnings.
  const int rc = std::system(("localedef -c -i '" + file + "' -f UTF-8 '" + dir.path() + "/loc/" +
                              name + "' >/dev/null 2>&1")
                                 .c_str());
  return rc != -1 && WEXITSTATUS(rc) <= 1;
}
#endif

class RestoreCLocale {
 public:
  ~RestoreCLocale() {
    setlocale(LC_TIME, "C");
    setlocale(LC_NUMERIC, "C");
  }
};

void ExpectReadBack(const DayNumber value) {
  const std::string text = DateTimeToText(value);
  const std::optional<DayNumber> back = TextToDateTime(text);
  ASSERT_TRUE(back.has_value()) << text;
  EXPECT_EQ(*back, value) << text;
}

TEST(UtilLocales, TwelveHourAndTwoDigitYearLocales) {
  if (!HaveLocaleSources()) GTEST_SKIP() << kNoLocaleSources;
  TempDir dir;
  dir.MakeDir("loc");
  ASSERT_TRUE(CompileLocale(dir, "xx_US.UTF-8", "en_US", "de_DE"));
  ASSERT_TRUE(CompileLocale(dir, "xx_GB.UTF-8", "en_GB", ""));
  ScopedEnv locpath("LOCPATH", dir / "loc");
  RestoreCLocale restore;

  const DayNumber afternoon = At(2026, 3, 9, 14, 5, 9);
  const DayNumber samples[] = {0,
                               -1.25,
                               At(1969, 12, 31, 23, 59, 59),
                               At(2026, 3, 9, 0, 0, 1),
                               At(2026, 3, 9, 12, 30),
                               afternoon,
                               At(9999, 12, 31, 23, 59, 59)};

  // en_US: a twelve-hour clock.
  ASSERT_NE(setlocale(LC_TIME, "xx_US.UTF-8"), nullptr);
  const DateTimeFormats us = LocaleDateTimeFormats();
  EXPECT_EQ(us.date, "%m/%d/%Y");
  EXPECT_EQ(us.time, "%I:%M:%S %p");
  EXPECT_EQ(DateTimeToText(afternoon), "03/09/2026 02:05:09 PM");
  EXPECT_EQ(TimeDigits(afternoon), "020509");  // nothing of the afternoon marker is left
  for (const DayNumber value : samples) ExpectReadBack(value);

  // en_GB writes two-digit years; the texts get four.
  ASSERT_NE(setlocale(LC_TIME, "xx_GB.UTF-8"), nullptr);
  EXPECT_EQ(LocaleDateTimeFormats().date, "%d/%m/%Y");
  EXPECT_EQ(DateTimeToText(afternoon), "09/03/2026 14:05:09");
  EXPECT_EQ(DateTimeToText(0), "30/12/1899");
  for (const DayNumber value : samples) ExpectReadBack(value);

  // A decimal-comma LC_NUMERIC (which printf follows) changes nothing in our own texts.
  ASSERT_NE(setlocale(LC_NUMERIC, "xx_US.UTF-8"), nullptr);
  char printed[16];
  std::snprintf(printed, sizeof printed, "%.1f", 1.5);
  EXPECT_STREQ(printed, "1,5");
  EXPECT_EQ(FormatGeneral(0.5), "0,5");
  EXPECT_EQ(FormatFixed(1234567.5, 2), "1234567,50");
  EXPECT_EQ(FormatSize(1536), "1,50 KB");
  EXPECT_EQ(ParseDecimal("1,5"), 1.5);
  EXPECT_FALSE(ParseDecimal("1.5").has_value());
  EXPECT_EQ(FormatInterval(7.0), "168:00:00");
}

// A stamp written under one locale reads back under another: a settings file moves between
// users, and the desktop program and the tool may have been started under different locales.
TEST(UtilLocales, StampsReadBackAcrossLocales) {
  if (!HaveLocaleSources()) GTEST_SKIP() << kNoLocaleSources;
  TempDir dir;
  dir.MakeDir("loc");
  ASSERT_TRUE(CompileLocale(dir, "xx_US.UTF-8", "en_US", ""));
  ASSERT_TRUE(CompileLocale(dir, "xx_DE.UTF-8", "de_DE", ""));
  ScopedEnv locpath("LOCPATH", dir / "loc");
  RestoreCLocale restore;

  const char* const locales[] = {"C", "xx_DE.UTF-8", "xx_US.UTF-8"};
  const DayNumber samples[] = {At(2026, 12, 16, 12, 51, 3), At(2026, 12, 16, 0, 0, 1),
                               At(2026, 12, 16, 23, 59, 59), At(2026, 12, 16),
                               At(2026, 1, 2, 3, 4, 5)};
  for (const char* writer : locales) {
    ASSERT_NE(setlocale(LC_TIME, writer), nullptr);
    std::vector<std::string> stamps;
    for (const DayNumber value : samples) stamps.push_back(DateTimeToText(value));
    for (const char* reader : locales) {
      ASSERT_NE(setlocale(LC_TIME, reader), nullptr);
      for (std::size_t n = 0; n < stamps.size(); ++n) {
        const std::optional<DayNumber> back = TextToDateTime(stamps[n]);
        EXPECT_EQ(back, std::optional<DayNumber>(samples[n]))
            << stamps[n] << " written under " << writer << ", read under " << reader;
      }
    }
  }
}

}  // namespace
}  // namespace vw
