/*
 * Writes and reads date-time texts by strftime-style formats, with the month, weekday and AM/PM
 * names passed in by the caller. Parse turns a format into one list of literals and conversions,
 * and both directions walk that list. WriteDateText asks Field for each conversion's text, while
 * ReadDateText matches literals, names and numbers in the same order. The reader fills a copy of
 * the caller's parts and hands it back only when the whole format matched.
 */
#include "util/date_text.h"

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace vw {
namespace {

// A literal keeps letter 0 and its character in literal; repeated flags keep only the last, so
// "%-_d" pads with blanks.
struct Conversion {
  char letter = 0;  // 0 for a literal character
  char flag = 0;    // the last of "-_0^#", or 0
  char literal = 0;
};

const char* Shorthand(char letter) {
  switch (letter) {
    case 'D':
      return "%m/%d/%y";
    case 'F':
      return "%Y-%m-%d";
    case 'T':
      return "%H:%M:%S";
    case 'R':
      return "%H:%M";
    case 'r':
      return "%I:%M:%S %p";
    default:
      return nullptr;
  }
}

// The format as a list of literals and conversions, shorthands expanded; widths and the
// alternative-era and alternative-digit modifiers are dropped.
std::vector<Conversion> Parse(const std::string& format) {
  std::vector<Conversion> out;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      out.push_back({0, 0, format[i]});
      continue;
    }
    Conversion c;
    std::size_t k = i + 1;
    // The '\0' test is needed because strchr also finds the terminator, which would otherwise make
    // a NUL in the format count as a flag.
    while (k < format.size() && std::strchr("-_0^#", format[k]) && format[k] != '\0')
      c.flag = format[k++];
    while (k < format.size() && format[k] >= '0' && format[k] <= '9') ++k;
    if (k < format.size() && (format[k] == 'E' || format[k] == 'O')) ++k;
    // A '%' with no letter after it, as at the end of "%Y%" or "%-", becomes a literal '%' and
    // ends the format.
    if (k >= format.size()) {
      out.push_back({0, 0, '%'});
      break;
    }
    i = k;
    // A flag on a shorthand is dropped: "%-D" still writes its two-digit fields zero-padded.
    if (const char* expansion = Shorthand(format[k])) {
      for (const Conversion& inner : Parse(expansion)) out.push_back(inner);
      continue;
    }
    // An unknown letter is kept: Field writes it back as "%" and the letter, and ReadDateText
    // rejects it.
    c.letter = format[k];
    out.push_back(c);
  }
  return out;
}

// White space as the C locale's isspace knows it, which strptime skips.
bool IsCWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

char AsciiUpper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string Upper(std::string text) {
  for (char& c : text) c = AsciiUpper(c);
  return text;
}

// Pad 0 means no padding, and the flag overrides the default pad. The width counts digits only,
// with the sign put in front, so -5 at width 2 gives "-05" and 7 with flag '_' gives " 7".
std::string Number(int value, int width, char pad, char flag) {
  if (flag == '-') pad = 0;
  if (flag == '_') pad = ' ';
  if (flag == '0') pad = '0';
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (pad != 0 && static_cast<int>(digits.size()) < width)
    digits.insert(0, static_cast<std::size_t>(width) - digits.size(), pad);
  return value < 0 ? "-" + digits : digits;
}

// Day 0 is a Saturday, so adding 6 makes Sunday index 0, the order of the weekday arrays; the
// added 7 covers days before day 0, e.g. day -1 gives 5, a Friday.
int Weekday(const DateTimeParts& parts) {
  // 30 December 1899, day number 0, was a Saturday.
  const auto days = static_cast<std::int64_t>(EncodeDateTime({parts.year, parts.month, parts.day}));
  return static_cast<int>(((days % 7) + 7 + 6) % 7);
}

// 0 and 12 become 12; 13 becomes 1.
int TwelveHour(int hour) {
  return hour % 12 == 0 ? 12 : hour % 12;
}

std::string Field(const Conversion& c, const DateTimeParts& p, const DateNames& names) {
  const auto name = [&](const std::string& text) { return c.flag == '^' ? Upper(text) : text; };
  // A month outside 1 to 12 takes the first name rather than indexing past the arrays.
  const int month = (p.month >= 1 && p.month <= 12) ? p.month - 1 : 0;
  switch (c.letter) {
    case 'd':
      return Number(p.day, 2, '0', c.flag);
    case 'e':
      return Number(p.day, 2, ' ', c.flag);
    case 'm':
      return Number(p.month, 2, '0', c.flag);
    case 'Y':
      return Number(p.year, 4, '0', c.flag);
    case 'y':
      return Number(p.year % 100, 2, '0', c.flag);
    case 'H':
      return Number(p.hour, 2, '0', c.flag);
    case 'k':
      return Number(p.hour, 2, ' ', c.flag);
    case 'I':
      return Number(TwelveHour(p.hour), 2, '0', c.flag);
    case 'l':
      return Number(TwelveHour(p.hour), 2, ' ', c.flag);
    case 'M':
      return Number(p.minute, 2, '0', c.flag);
    case 'S':
      return Number(p.second, 2, '0', c.flag);
    case 'p':
      return name(p.hour < 12 ? names.am : names.pm);
    // Lowercases ASCII letters only and ignores the '^' flag.
    case 'P': {
      std::string text = p.hour < 12 ? names.am : names.pm;
      for (char& ch : text)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
      return text;
    }
    case 'a':
      return name(names.shortWeekdays[static_cast<std::size_t>(Weekday(p))]);
    case 'A':
      return name(names.weekdays[static_cast<std::size_t>(Weekday(p))]);
    case 'b':
    case 'h':
      return name(names.shortMonths[static_cast<std::size_t>(month)]);
    case 'B':
      return name(names.months[static_cast<std::size_t>(month)]);
    case 'n':
      return "\n";
    case 't':
      return "\t";
    case '%':
      return "%";
    default:
      return std::string("%") + c.letter;
  }
}

// Stops at the end of text, so a text shorter than word is never read past its terminator.
bool SameAsciiFolded(const char* text, const std::string& word) {
  for (std::size_t i = 0; i < word.size(); ++i)
    if (text[i] == '\0' || AsciiUpper(text[i]) != AsciiUpper(word[i])) return false;
  return true;
}

// The index of the longest of `words` that `text` begins with.
template <std::size_t N>
std::optional<std::size_t> LongestWord(const char* text, const std::array<std::string, N>& words,
                                       std::size_t& length) {
  std::optional<std::size_t> found;
  length = 0;
  for (std::size_t i = 0; i < N; ++i) {
    // Strict > keeps the earlier entry on a tie, so identical AM and PM texts read as AM; empty
    // names never match.
    if (!words[i].empty() && words[i].size() > length && SameAsciiFolded(text, words[i])) {
      found = i;
      length = words[i].size();
    }
  }
  return found;
}

// Leading white space is skipped; at most maxDigits digits are read, so "20241" by %Y takes 2024
// and leaves "1". With no digit or a number outside low..high, nullptr is returned and value keeps
// its old value.
const char* ReadNumber(const char* text, int maxDigits, int low, int high, int& value) {
  while (IsCWhiteSpace(*text)) ++text;
  int digits = 0;
  int number = 0;
  while (digits < maxDigits && *text >= '0' && *text <= '9') {
    number = number * 10 + (*text++ - '0');
    ++digits;
  }
  if (digits == 0 || number < low || number > high) return nullptr;
  value = number;
  return text;
}

}  // namespace

// The weekday arrays start on Sunday, the order Weekday counts in.
DateNames EnglishDateNames() {
  return {{"January", "February", "March", "April", "May", "June", "July", "August", "September",
           "October", "November", "December"},
          {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"},
          {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"},
          {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"},
          "AM",
          "PM"};
}

std::string WriteDateText(const DateTimeParts& parts, const std::string& format,
                          const DateNames& names) {
  std::string out;
  for (const Conversion& c : Parse(format))
    out += c.letter == 0 ? std::string(1, c.literal) : Field(c, parts, names);
  return out;
}

const char* ReadDateText(const char* text, const std::string& format, const DateNames& names,
                         DateTimeParts& parts) {
  // Fields the format lacks keep the caller's values, and parts changes only on success; text
  // after the last field is not checked.
  DateTimeParts read = parts;
  std::optional<int> twelveHour;
  bool pm = false;
  for (const Conversion& c : Parse(format)) {
    // A white-space literal, %n or %t matches any run of white space, even an empty one; any other
    // literal, %% included, must match exactly.
    if (c.letter == 0 || c.letter == 'n' || c.letter == 't' || c.letter == '%') {
      const char literal = c.letter == 0 ? c.literal : c.letter == '%' ? '%' : ' ';
      if (IsCWhiteSpace(literal)) {
        while (IsCWhiteSpace(*text)) ++text;
      } else if (*text == literal) {
        ++text;
      } else {
        return nullptr;
      }
      continue;
    }
    // Names match ignoring ASCII case; a weekday name is consumed without changing the parts.
    if (std::strchr("aAbBhpP", c.letter)) {
      while (IsCWhiteSpace(*text)) ++text;
      std::size_t length = 0;
      std::optional<std::size_t> index;
      if (c.letter == 'a' || c.letter == 'A') {
        index = LongestWord(text, names.weekdays, length);
        if (!index) index = LongestWord(text, names.shortWeekdays, length);
      } else if (c.letter == 'p' || c.letter == 'P') {
        index = LongestWord(text, std::array<std::string, 2>{names.am, names.pm}, length);
        if (index) pm = *index == 1;
      } else {
        index = LongestWord(text, names.months, length);
        if (!index) index = LongestWord(text, names.shortMonths, length);
        if (index) read.month = static_cast<int>(*index) + 1;
      }
      if (!index) return nullptr;
      text += length;
      continue;
    }
    int value = 0;
    switch (c.letter) {
      case 'd':
      case 'e':
        text = ReadNumber(text, 2, 1, 31, read.day);
        break;
      case 'm':
        text = ReadNumber(text, 2, 1, 12, read.month);
        break;
      case 'Y':
        text = ReadNumber(text, 4, 0, 9999, read.year);
        break;
      case 'y':
        // As POSIX reads two-digit years: 69 to 99 are in the 1900s, 00 to 68 in the 2000s.
        text = ReadNumber(text, 2, 0, 99, value);
        // For example, "24" gives 2024 and "69" gives 1969.
        read.year = value < 69 ? 2000 + value : 1900 + value;
        break;
      case 'H':
      case 'k':
        text = ReadNumber(text, 2, 0, 23, read.hour);
        // A 24-hour field cancels an earlier twelve-hour one, so the last hour field read wins.
        twelveHour.reset();
        break;
      case 'I':
      case 'l':
        text = ReadNumber(text, 2, 1, 12, value);
        twelveHour = value;
        break;
      case 'M':
        text = ReadNumber(text, 2, 0, 59, read.minute);
        break;
      case 'S':
        text = ReadNumber(text, 2, 0, 61, read.second);
        break;
      default:
        return nullptr;  // a conversion this reader does not know
    }
    if (!text) return nullptr;
  }
  // Without %p, pm stays false, so 12 reads as 0 and 3 as 3; with PM, 12 gives 12 and 3 gives 15.
  if (twelveHour) read.hour = *twelveHour % 12 + (pm ? 12 : 0);
  parts = read;
  return text;
}

}  // namespace vw
