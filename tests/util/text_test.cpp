/*
 * Checks the text helpers against fixed tables: UTF-8 counting and cutting by code point, size and
 * number formatting with a comma as decimal mark, decimal and integer parsing, day-fraction
 * intervals shown as hours:minutes:seconds, searches that answer 1-based code-point positions with
 * 0 for not found, splitting, field taking, Nordic case folding and trimming. Each test walks a
 * table of inputs and expected outputs. Several also read a formatter's output back through its
 * parser, so the formatter and the parser must keep the same rules.
 */
#include "util/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace vw {
namespace {

TEST(UtilUtf8, CountsAndCutsWholeCodePoints) {
  EXPECT_EQ(CodePointCount("a\u00E4\u20AC\U0001F600"), 4u);
  EXPECT_EQ(CodePointCount("a\xFF"
                           "b"),
            3u);  // an invalid byte is one character
  // Utf8Substr counts its start and length in code points from 0, so start 1 skips only "a" and
  // length 3 takes "äb€" (seven bytes); a start past the end gives an empty text.
  EXPECT_EQ(Utf8Substr("a\u00E4b\u20ACc", 1, 3), "\u00E4b\u20AC");
  EXPECT_EQ(Utf8Substr("a\u00E4b", 2), "b");
  EXPECT_EQ(Utf8Substr("a\u00E4b", 9), "");
  // A lead byte with no continuation at the end of the text becomes U+FFFD, not a dropped byte.
  EXPECT_EQ(Utf8ToU32("a\xC3"), std::u32string(U"a\uFFFD"));
  EXPECT_EQ(U32ToUtf8(U"\u00C5\U0001F600"), "\u00C5\U0001F600");
}

// kGB is 2^30; each unit step divides by 1024. 1048575 bytes is 1023.999 KB, which two decimals
// round to "1024,00 KB" without moving up to MB. Negative sizes always stay in bytes.
TEST(UtilFormatSize, Thresholds) {
  const std::int64_t kGB = 1073741824;
  const struct {
    std::int64_t bytes;
    const char* text;
  } cases[] = {
      {0, "0 Byte(s)"},        {1023, "1023 Byte(s)"}, {1024, "1,00 KB"},        {1536, "1,50 KB"},
      {1048575, "1024,00 KB"}, {1048576, "1,00 MB"},   {kGB - 1, "1024,00 MB"},  {kGB, "1,00 GB"},
      {5 * kGB, "5,00 GB"},    {-5, "-5 Byte(s)"},     {-4096, "-4096 Byte(s)"},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatSize(c.bytes), c.text) << c.bytes;
}

TEST(UtilNumbers, PaddingRoundingAndFormatting) {
  // The first argument is the width and the second the value; a value wider than the width is
  // never cut, and a width of 0 or below adds no zeros.
  EXPECT_EQ(IntToStrPad(2, 5), "05");
  EXPECT_EQ(IntToStrPad(2, 123), "123");
  EXPECT_EQ(IntToStrPad(0, 5), "5");
  EXPECT_EQ(IntToStrPad(-3, 5), "5");
  // The minus sign is not counted in the width: width 3 of -5 gives three digits after the sign.
  EXPECT_EQ(IntToStrPad(3, -5), "-005");
  EXPECT_EQ(IntToStrPad(1, std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");

  // RoundUp is a ceiling, so -1.2 goes up to -1, not away from zero.
  EXPECT_EQ(RoundUp(1.2), 2);
  EXPECT_EQ(RoundUp(-1.2), -1);
  EXPECT_EQ(RoundUp(3.0), 3);

  EXPECT_EQ(FormatFixed(2.3666, 2), "2,37");
  EXPECT_EQ(FormatFixed(1234567.891, 2), "1234567,89");  // never a thousands separator
  EXPECT_EQ(FormatFixed(-0.25, 1), "-0,2");              // as printf: ties to even binary value
  EXPECT_EQ(FormatFixed(7, 0), "7");

  // Up to 15 significant digits, as 1/3 shows with fifteen threes; very large values switch to
  // exponent form.
  EXPECT_EQ(FormatGeneral(0.1), "0,1");
  EXPECT_EQ(FormatGeneral(45000.5), "45000,5");
  EXPECT_EQ(FormatGeneral(1.0 / 3), "0,333333333333333");
  EXPECT_EQ(FormatGeneral(-2), "-2");
  EXPECT_EQ(FormatGeneral(1e20), "1e+20");
}

TEST(UtilNumbers, ParseDecimalReadsOnlyTheComma) {
  const struct {
    const char* text;
    double value;
  } good[] = {{"1,5", 1.5},     {" 2,25 ", 2.25}, {"-0,5", -0.5}, {"+3", 3},      {"1e3", 1000},
              {"1,5e-1", 0.15}, {",5", 0.5},      {"7,", 7},      {"1e+20", 1e20}};
  for (const auto& c : good) {
    const std::optional<double> value = ParseDecimal(c.text);
    ASSERT_TRUE(value.has_value()) << c.text;
    EXPECT_DOUBLE_EQ(*value, c.value) << c.text;
  }
  // A dot, a second comma, trailing text, a bare exponent, "inf" and a value out of the double
  // range are each rejected.
  for (const char* text :
       {"", " ", "1.5", "1,5,5", "abc", "1,5x", "e5", "1e", ",", "--1", "inf", "1e999"})
    EXPECT_FALSE(ParseDecimal(text).has_value()) << text;
  // Whatever FormatGeneral writes reads back to the same value.
  for (const double v : {0.1, 45000.5, 1.0 / 3, -2.0, 1e20, 46000.123456789}) {
    // FormatGeneral keeps 15 digits, so the value read back differs by at most 1e-14 relative.
    const std::optional<double> back = ParseDecimal(FormatGeneral(v));
    ASSERT_TRUE(back.has_value()) << v;
    EXPECT_NEAR(*back, v, std::abs(v) * 1e-14) << v;
  }
}

TEST(UtilNumbers, ParseInt64) {
  EXPECT_EQ(ParseInt64("123"), 123);
  // Leading blanks are passed over but trailing ones are not ("7 " fails below);
  // 9223372036854775808 is one above the int64 maximum and fails as overflow.
  EXPECT_EQ(ParseInt64("  -7"), -7);
  EXPECT_EQ(ParseInt64("+8"), 8);
  EXPECT_EQ(ParseInt64("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  for (const char* text : {"", "12a", "1.0", "9223372036854775808", "+-1", "7 "})
    EXPECT_FALSE(ParseInt64(text).has_value()) << text;
  // StrToInt64Def answers its default wherever ParseInt64 would fail.
  EXPECT_EQ(StrToInt64Def("x", -1), -1);
  EXPECT_EQ(StrToInt64Def("42", -1), 42);
}

TEST(UtilInterval, Format) {
  // The argument is in days: 7.0 days prints as 168 hours, because hours are never carried into
  // days. Seconds are truncated, not rounded.
  EXPECT_EQ(FormatInterval(0), "0:00:00");
  EXPECT_EQ(FormatInterval(7.0), "168:00:00");
  // Ninety seconds as a day number is a hair short as well.
  EXPECT_EQ(FormatInterval(90.0 / 86400), "0:01:29");
  EXPECT_EQ(FormatInterval(90.5 / 86400), "0:01:30");
  // 0.0625 day is exact in binary, so exactly 1:30:00 comes out.
  EXPECT_EQ(FormatInterval(0.0625), "1:30:00");
  // Eight hours is not exact in binary and falls a hair short: truncation shows 7:59:59.
  EXPECT_EQ(FormatInterval(8.0 / 24), "7:59:59");
  EXPECT_EQ(FormatInterval(1000.5), "24012:00:00");
}

TEST(UtilInterval, Parse) {
  // Expected spans are built in the same order of additions the parser uses, so EXPECT_DOUBLE_EQ
  // can hold them to the last bit.
  const double h = 1.0 / 24, m = 1.0 / 1440, s = 1.0 / 86400;
  const double hms = (h + 30 * m) + 15.5 / 86400;
  const struct {
    const char* text;
    bool ok;
    double span;
  } cases[] = {
      {"", false, 0},
      {"12:30", false, 0},
      {"12", false, 0},
      {"12:30:", true, 12 * h + 30 * m},
      {"12:30:00", true, 12 * h + 30 * m},
      {"168:00:00", true, 7.0},
      {"0:90:0", true, 90 * m},
      {"1:30:15,5", true, hms},
      {"1;30;15,5", true, hms},
      {"1-30-15,5", true, hms},
      {"1/30\\15,5", true, hms},
      {"1*30'15,5", true, hms},
      {"1\u00B430`15,5", true, hms},
      {"12x:00:00", true, 12 * h},
      {"1::30:00", true, h + 30 * m},
      {"-5:00:00", true, 5 * h},  // the hyphen is a separator: a leading one is passed over
      {"0:0:-5", true, 0},        // the seconds field keeps its sign; values below 0 add nothing
      {" 2 : 3 : 4 ", true, (2 * h + 3 * m) + 4 * s},
      {"1:30:abc", true, h + 30 * m},
      {"0:0:90", true, 90 * s},
      {"1:2:3:4", true, (h + 2 * m) + 3 * s},  // the seconds field ends at the next separator
  };
  for (const auto& c : cases) {
    // span starts at -1, and the failing cases expect 0, so a failed parse still writes 0 to span.
    double span = -1;
    EXPECT_EQ(ParseInterval(c.text, span), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(span, c.span) << c.text;
  }
  double span = 0;
  // Whole days survive a round trip exactly.
  ASSERT_TRUE(ParseInterval(FormatInterval(7.0), span));
  EXPECT_EQ(span, 7.0);
}

TEST(UtilSearch, PosFromCountsCodePoints) {
  const struct {
    const char* part;
    const char* text;
    bool ignoreCase;
    int start;
    int pos;
  } cases[] = {
      {"b", "abcb", false, 1, 2},
      {"b", "abcb", false, 0, 2},  // a start below 2 searches everything
      {"b", "abcb", false, -7, 2},
      {"b", "abcb", false, 3, 4},
      {"b", "abcb", false, 4, 4},
      {"b", "abcb", false, 5, 0},  // beyond the text
      {"", "abcb", false, 1, 0},   // an empty part is never found
      {"x", "", false, 1, 0},
      {"\u00C4", "x\u00E4", true, 1, 2},
      {"\u00C4", "x\u00E4", false, 1, 0},
      {"B", "\u00E4\u00E4b", true, 1, 3},
      {"\u00E4", "\u00E4x\u00E4", false, 2, 3},
      {"\u00C9", "\u00E9", true, 1, 0},  // only the Nordic letters fold
  };
  for (const auto& c : cases)
    EXPECT_EQ(PosFrom(c.part, c.text, c.ignoreCase, c.start), c.pos)
        << c.part << " in " << c.text << " from " << c.start;
}

TEST(UtilSearch, LastPosAndFirstPosOfAny) {
  EXPECT_EQ(LastPos("aa", "aaaa", false), 3);  // overlapping occurrences count
  EXPECT_EQ(LastPos("x", "abc", false), 0);
  EXPECT_EQ(LastPos("", "abc", false), 0);
  EXPECT_EQ(LastPos("\u00D6", "\u00F6a\u00F6", true), 3);
  // The last "/" is byte 7 but character 6, because "ä" is two bytes.
  EXPECT_EQ(LastPos("/", "/a/b\u00E4/c", false), 6);

  // The answer is the 1-based position in the text of the first character that is in the set.
  EXPECT_EQ(FirstPosOfAny("a:b;c", ";:"), 2);
  EXPECT_EQ(FirstPosOfAny("\u00E4\u00E4\u00B4y", "\u00B4"), 3);
  EXPECT_EQ(FirstPosOfAny("ab", ""), 0);
  EXPECT_EQ(FirstPosOfAny("", "a"), 0);
  EXPECT_EQ(FirstPosOfAny("abc", "xyz"), 0);
  // The acute accent is one character: its lead byte alone is not a match.
  EXPECT_EQ(FirstPosOfAny("\u00C2", "\u00B4"), 0);
}

// Only pieces closed by a separator are kept, so text after the last one is dropped. The list is
// replaced, as the "stale" entry set at 329 shows.
TEST(UtilSplit, PiecesEndedBySeparator) {
  using List = std::vector<std::string>;
  const struct {
    const char* text;
    const char* sep;
    List pieces;
  } cases[] = {
      {"a|b|c", "|", {"a", "b"}},
      {"a|b|c|", "|", {"a", "b", "c"}},
      {"a||b|", "|", {"a", "", "b"}},
      {"", "|", {}},
      {"abc", "|", {}},
      {"x\u00E4y\u00E4", "\u00E4", {"x", "y"}},
      {"a||b||", "||", {"a", "b"}},
  };
  for (const auto& c : cases) {
    List list = {"stale"};
    SplitBy(c.text, list, c.sep);
    EXPECT_EQ(list, c.pieces) << c.text;
  }
}

// The field is trimmed and cut off with its separator, and true means a separator was found.
// Without one, the whole trimmed text becomes the field, the rest is emptied and false comes back.
// skip passes over leading separators, as ":5:6" shows.
TEST(UtilSplit, TakeField) {
  const struct {
    const char* text;
    const char* seps;
    bool skip;
    bool ok;
    const char* field;
    const char* rest;
  } cases[] = {
      {"  a : b ", ":", true, true, "a", "b"},
      {"  abc  ", ":", true, false, "abc", ""},
      {"::5", ":", true, true, "", "5"},      // two equal separators leave one
      {":;5", ":;", true, false, ":;5", ""},  // different ones are all skipped
      {":5:6", ":", true, true, "5", "6"},
      {":5:6", ":", false, true, "", "5:6"},
      {"a\u00B4b", ":\u00B4", true, true, "a", "b"},
  };
  for (const auto& c : cases) {
    std::string text = c.text, field = "unset";
    EXPECT_EQ(TakeField(text, field, c.seps, c.skip), c.ok) << c.text;
    EXPECT_EQ(field, c.field) << c.text;
    EXPECT_EQ(text, c.rest) << c.text;
  }
  // An empty text, or an empty separator set, returns false and leaves both strings untouched.
  std::string empty, field = "unchanged";
  EXPECT_FALSE(TakeField(empty, field, ":", true));
  EXPECT_EQ(field, "unchanged");
  std::string text = "a:b";
  EXPECT_FALSE(TakeField(text, field, "", true));
  EXPECT_EQ(field, "unchanged");
  EXPECT_EQ(text, "a:b");
}

TEST(UtilNordic, FoldsOnlyAsciiAndFourLetterPairs) {
  // Only ASCII and Å, Ä, Ö, Ü change case; É, ñ, ø and ß stay as they are.
  EXPECT_EQ(LowerNordic("\u00C4LMHULT"), "\u00E4lmhult");
  EXPECT_EQ(LowerNordic("\u00C4rger"), "\u00E4rger");
  EXPECT_EQ(LowerNordic("\u00C9CLAIR"), "\u00C9clair");
  EXPECT_EQ(LowerNordic("\u00C5\u00C4\u00D6\u00DC"), "\u00E5\u00E4\u00F6\u00FC");
  EXPECT_EQ(UpperNordic("\u00E5\u00E4\u00F6\u00FC \u00E9\u00F1\u00F8\u00DF z"),
            "\u00C5\u00C4\u00D6\u00DC \u00E9\u00F1\u00F8\u00DF Z");
  // Invalid bytes pass through unchanged, as do characters built from the same bytes.
  EXPECT_EQ(LowerNordic("\xC3"
                        "A\xFF"),
            "\xC3"
            "a\xFF");
  EXPECT_EQ(LowerNordic("\u0104"), "\u0104");

  // The third argument turns case folding on; with it off, only equal bytes match.
  EXPECT_TRUE(SameTextNordic("\u00D6l", "\u00F6L", true));
  EXPECT_FALSE(SameTextNordic("\u00D6l", "\u00F6L", false));
  EXPECT_FALSE(SameTextNordic("\u00C9", "\u00E9", true));
  EXPECT_TRUE(SameTextNordic("same", "same", false));
}

TEST(UtilTrim, BlanksAndControlCharacters) {
  EXPECT_EQ(TrimSpacesAndControls(" \t a b \r\n"), "a b");
  EXPECT_EQ(TrimSpacesAndControls(""), "");
  // The no-break space is not an ASCII blank, so it stays.
  EXPECT_EQ(TrimSpacesAndControls("\u00A0x"), "\u00A0x");  // only ASCII blanks
}

// TrimSpacesAndTabs takes only spaces and tabs, TrimSpacesAndControls every ASCII control as well,
// and TrimSpacesAndLineBreaks adds CR and LF but not \x01 or \v.
TEST(UtilTrim, EachTrimTakesOnlyItsOwnBlanks) {
  struct Case {
    const char* text;
    const char* spacesAndTabs;
    const char* spacesAndControls;
    const char* spacesAndLineBreaks;
  } cases[] = {
      {" \t a b \t ", "a b", "a b", "a b"},
      {"\r\n x \r\n", "\r\n x \r\n", "x", "x"},
      {"\x01x\v", "\x01x\v", "x", "\x01x\v"},
      {" \t ", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimSpacesAndTabs(c.text), c.spacesAndTabs) << c.text;
    EXPECT_EQ(TrimSpacesAndControls(c.text), c.spacesAndControls) << c.text;
    EXPECT_EQ(TrimSpacesAndLineBreaks(c.text), c.spacesAndLineBreaks) << c.text;
  }
}

}  // namespace
}  // namespace vw
