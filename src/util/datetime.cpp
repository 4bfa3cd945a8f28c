/*
 * Converts between day numbers, calendar parts, file times and texts. EncodeDateTime and
 * DecodeDateTime do the calendar arithmetic: days are counted from 1970 by the civil-day functions
 * and shifted by kUnixEpochDay. File times go through the platform's LocalTimeOf and UtcSecondsOf,
 * and texts through WriteDateFields and ReadDateFields. Locale formats are first passed through
 * Normalize and the NormalizeDateFormat/NormalizeTimeFormat checks, so that a written text holds a
 * four-digit year and the seconds. TextToDateTime reads a date, then an optional time, and checks
 * every field's range before encoding.
 */
#include "util/datetime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "util/date_formats.h"
#include "util/date_platform.h"

namespace vw {

namespace {

constexpr std::int64_t kMsPerDay = 86400000;
// Adding this to the days since 1970 gives a day number; CivilFromDays is called with it
// subtracted.
constexpr std::int64_t kUnixEpochDay = 25569;  // 1970-01-01 as a day number
// 0001-01-01 and 9999-12-31 23:59:59.999: the range of dates a day number can hold.
constexpr double kMinDayNumber = -693593.0;
// Rounded to the millisecond, this fraction stays below a whole day, so decoding never passes
// 9999-12-31.
constexpr double kMaxDayNumber = 2958465.99999998;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
  // Years are counted from March, so the leap day ends the year; January and February belong to
  // the year before.
  y -= m <= 2;
  // Floors the division for negative years: y = -1 gives (-400) / 400 = -1.
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  // Day of the year from 1 March; the 153/5 step yields month lengths 31, 30, 31, 30, 31: March
  // gives 0, April (153 + 2) / 5 = 31.
  const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the day count from 0000-03-01 to 1970-01-01. For 1970-01-01: y = 1969, era 4, yoe
  // 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil: shifts to days since 0000-03-01 and splits them into 400-year eras of
// 146097 days.
void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const std::int64_t doe = z - era * 146097;
  // Removes the leap days at 4-, 100- and 400-year boundaries, so the year of the era stays within
  // 0..399.
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  // Adds back the year that January and February were moved into.
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

bool IsLeapYear(int y) {
  return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1..12. TextToDateTime checks the month before calling, because || evaluates left to
  // right.
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

// One piece of a strftime format: a literal character, or a conversion with its flags.
struct FormatPiece {
  char conversion = 0;  // 0 for a literal
  std::string flags;    // "-", "_", "0", "^", "#": padding and case, read back alike
  char literal = 0;
};

// Each '%' takes flags, then width digits (skipped), then an E or O modifier, then the conversion
// character. "%-d.%m" gives {d, "-"}, '.', {m}, and "%%" becomes a piece with conversion '%'.
std::vector<FormatPiece> SplitFormat(const std::string& format) {
  std::vector<FormatPiece> pieces;
  for (std::size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%') {
      pieces.push_back({0, {}, format[i]});
      continue;
    }
    std::size_t k = i + 1;
    FormatPiece piece;
    while (k < format.size() && std::strchr("-_0^#", format[k])) piece.flags += format[k++];
    while (k < format.size() && format[k] >= '0' && format[k] <= '9') ++k;  // widths dropped
    // Alternative eras and digits do not read back reliably: the plain conversion is used.
    if (k < format.size() && (format[k] == 'E' || format[k] == 'O')) ++k;
    // A '%' at the end, or one followed only by flags, stays as a literal '%'.
    if (k >= format.size()) {
      pieces.push_back({0, {}, '%'});
      break;
    }
    piece.conversion = format[k];
    pieces.push_back(piece);
    // The loop's ++i then moves past the conversion character.
    i = k;
  }
  return pieces;
}

// Long forms that read back exactly; "" keeps the conversion as it is.
std::string Expansion(char conversion, bool isDate) {
  switch (conversion) {
    case 'y':
      return isDate ? "%Y" : "";
    case 'D':
      return "%m/%d/%Y";
    case 'F':
      return "%Y-%m-%d";
    case 'T':
      return "%H:%M:%S";
    case 'R':
      return "%H:%M";
    case 'r':
      return "%I:%M:%S %p";
    default:
      return "";
  }
}

// Literals are kept. The shorthands and a date's %y are replaced by their long forms, which drops
// their flags. Other conversions keep their flags but lose width and E/O. "%r %Z" in a time format
// becomes "%I:%M:%S %p".
std::string Normalize(const std::string& format, bool isDate) {
  std::string out;
  for (const FormatPiece& piece : SplitFormat(format)) {
    if (piece.conversion == 0) {
      out.push_back(piece.literal);
    } else if (!isDate && (piece.conversion == 'Z' || piece.conversion == 'z')) {
      // A zone name says nothing about a local day number and may be empty: left out.
      while (!out.empty() && out.back() == ' ') out.pop_back();
    } else if (const std::string expanded = Expansion(piece.conversion, isDate);
               !expanded.empty()) {
      out += expanded;
    } else {
      out += "%" + piece.flags + piece.conversion;
    }
  }
  // Leading blanks are dropped, since TextToDateTime skips blanks before reading. An all-blank
  // format gives "".
  const std::size_t first = out.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : out.substr(first);
}

bool HasAny(const std::string& format, const char* conversions) {
  for (const FormatPiece& piece : SplitFormat(format))
    if (piece.conversion != 0 && std::strchr(conversions, piece.conversion)) return true;
  return false;
}

// Only spaces and tabs are skipped.
const char* SkipBlanks(const char* p) {
  while (*p == ' ' || *p == '\t') ++p;
  return p;
}

}  // namespace

DayNumber EncodeDateTime(const DateTimeParts& p) {
  const double date = static_cast<double>(DaysFromCivil(p.year, p.month, p.day) + kUnixEpochDay);
  const double time =
      static_cast<double>(((p.hour * 60LL + p.minute) * 60 + p.second) * 1000 + p.millisecond) /
      kMsPerDay;
  // Before 30 December 1899 the time still counts forward from midnight, so it is subtracted
  // from a negative date (-1.25 is 29 December 1899, 06:00).
  return date < 0 ? date - time : date + time;
}

// NaN decodes as day 0, 1899-12-30 00:00.
DateTimeParts DecodeDateTime(DayNumber value) {
  if (std::isnan(value)) value = 0;
  value = std::clamp(value, kMinDayNumber, kMaxDayNumber);
  // Rounded to the millisecond as a whole, then split into date and time of day.
  const auto ms =
      static_cast<std::int64_t>(std::llround(static_cast<long double>(value) * kMsPerDay));
  // Division truncates toward zero and the time uses the remainder's magnitude, mirroring
  // EncodeDateTime. For -1.25: ms = -108000000, so the date is -1 and the time 21600000 ms, which
  // is 06:00.
  const std::int64_t date = ms / kMsPerDay;
  std::int64_t time = (ms < 0 ? -ms : ms) % kMsPerDay;
  DateTimeParts p;
  CivilFromDays(date - kUnixEpochDay, p.year, p.month, p.day);
  p.millisecond = static_cast<int>(time % 1000);
  time /= 1000;
  p.second = static_cast<int>(time % 60);
  p.minute = static_cast<int>(time / 60 % 60);
  p.hour = static_cast<int>(time / 3600);
  return p;
}

DayNumber FileTimeToDayNumber(const struct timespec& time) {
  std::int64_t seconds = time.tv_sec;
  long nanoseconds = time.tv_nsec;
  // Out-of-range nanoseconds are moved into the seconds: tv_nsec = -1 becomes seconds - 1 with
  // 999999999.
  if (nanoseconds < 0 || nanoseconds >= 1000000000L) {
    seconds += nanoseconds / 1000000000L;
    nanoseconds %= 1000000000L;
    if (nanoseconds < 0) {
      nanoseconds += 1000000000L;
      --seconds;
    }
  }
  std::optional<DateTimeParts> p = LocalTimeOf(seconds);
  // A time the platform cannot convert yields 0.
  if (!p) return 0;
  // A leap second reported as 60 is held at 59, so it does not roll into the next minute.
  p->second = std::min(p->second, 59);
  p->millisecond =
      static_cast<int>(nanoseconds / 1000000);  // truncated, as the inventory records it
  return EncodeDateTime(*p);
}

std::optional<struct timespec> DayNumberToFileTime(DayNumber value) {
  // Out-of-range values are refused here rather than clamped, as DecodeDateTime would do.
  if (!std::isfinite(value) || value < kMinDayNumber || value > kMaxDayNumber) return std::nullopt;
  const DateTimeParts p = DecodeDateTime(value);
  const std::optional<std::int64_t> seconds = UtcSecondsOf(p);
  if (!seconds) return std::nullopt;
  struct timespec time {};
  time.tv_sec = static_cast<time_t>(*seconds);
  time.tv_nsec = static_cast<long>(p.millisecond) * 1000000L;
  return time;
}

DayNumber Now() {
  const auto since = std::chrono::system_clock::now().time_since_epoch();
  // The floor keeps the sub-second rest non-negative, and then Now takes the same path as file
  // times, truncated to the millisecond.
  const auto seconds = std::chrono::floor<std::chrono::seconds>(since);
  struct timespec now {};
  now.tv_sec = static_cast<time_t>(seconds.count());
  now.tv_nsec = static_cast<long>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds).count());
  return FileTimeToDayNumber(now);
}

// --- Formats ---

std::string NormalizeDateFormat(const std::string& format) {
  std::string out = Normalize(format, true);
  // Needs a day (%d or %e), a month (%m, %b, %B or %h) and %Y, where a %y has already become %Y.
  // "%m/%y" has no day and falls back to ISO.
  if (!HasAny(out, "de") || !HasAny(out, "mbBh") || !HasAny(out, "Y")) return "%Y-%m-%d";
  return out;
}

std::string NormalizeTimeFormat(const std::string& format, bool amPmUsable) {
  std::string out = Normalize(format, false);
  const bool twelveHour = HasAny(out, "Il");
  // Hour, minute and second are required. A 12-hour clock also needs %p or %P and usable AM/PM
  // texts. "%H:%M" falls back, because it would lose the seconds.
  if (!HasAny(out, "HkIl") || !HasAny(out, "M") || !HasAny(out, "S") ||
      (twelveHour && (!amPmUsable || !HasAny(out, "pP"))))
    return "%H:%M:%S";
  return out;
}

std::string FormatDayNumber(DayNumber value, const std::string& format) {
  // On POSIX, strftime returns 0 for an empty result, which WriteDateFields would take for a
  // buffer that is too small.
  if (format.empty()) return {};
  return WriteDateFields(DecodeDateTime(value), format);
}

std::string DateTimeToText(DayNumber value, const DateTimeFormats& formats) {
  const DateTimeParts p = DecodeDateTime(value);
  std::string text = FormatDayNumber(value, formats.date);
  // Milliseconds alone do not count: 00:00:00.500 writes the date only.
  if (p.hour != 0 || p.minute != 0 || p.second != 0)
    text += " " + FormatDayNumber(value, formats.time);
  return text;
}

std::optional<DayNumber> TextToDateTime(const std::string& text, const DateTimeFormats& formats) {
  DateTimeParts date;
  const char* rest = ReadDateFields(SkipBlanks(text.c_str()), formats.date, date);
  if (!rest) return std::nullopt;
  rest = SkipBlanks(rest);
  DateTimeParts time;
  // Only blanks after the date means a date without a time. Fields not read keep DateTimeParts'
  // defaults, which are zero for the time.
  if (*rest != '\0') {
    rest = ReadDateFields(rest, formats.time, time);
    if (!rest || *SkipBlanks(rest) != '\0') return std::nullopt;
  }
  DateTimeParts p;
  p.year = date.year;
  p.month = date.month;
  p.day = date.day;
  p.hour = time.hour;
  p.minute = time.minute;
  p.second = time.second;
  // Rejects dates such as 2023-02-29 and years outside 1..9999, the range that day numbers hold.
  if (p.year < 1 || p.year > 9999 || p.month < 1 || p.month > 12 || p.day < 1 ||
      p.day > DaysInMonth(p.year, p.month) || p.hour < 0 || p.hour > 23 || p.minute < 0 ||
      p.minute > 59 || p.second < 0 || p.second > 59)
    return std::nullopt;
  return EncodeDateTime(p);
}

// --- Locale-bound texts ---

std::string DateToText(DayNumber value) {
  return FormatDayNumber(value, LocaleDateTimeFormats().date);
}

std::string TimeToText(DayNumber value) {
  return FormatDayNumber(value, LocaleDateTimeFormats().time);
}

std::string DateTimeToText(DayNumber value) {
  return DateTimeToText(value, LocaleDateTimeFormats());
}

std::string TimeDigits(DayNumber value) {
  std::string digits = TimeToText(value);
  // AM/PM texts are removed with the separators: "02:05:09 PM" gives "020509".
  std::erase_if(digits, [](char c) { return c < '0' || c > '9'; });
  return digits;
}

}  // namespace vw
