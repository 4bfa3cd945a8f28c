#pragma once
// Day numbers: days since 30 December 1899 00:00 local time, the fraction being the time
// of day. Texts use the locale's short date and long time formats (LC_TIME), always with
// a four-digit year, and every text written reads back to the same second.

#include <ctime>
#include <optional>
#include <string>

namespace vw {

using DayNumber = double;

struct DateTimeParts {
  int year = 1899, month = 12, day = 30, hour = 0, minute = 0, second = 0, millisecond = 0;
};

DayNumber Now();
DayNumber EncodeDateTime(const DateTimeParts& parts);
DateTimeParts DecodeDateTime(DayNumber value);

// File times (UTC seconds + nanoseconds) to local day numbers, truncated to the millisecond,
// and back.
DayNumber FileTimeToDayNumber(const struct timespec& time);
// Nothing for a value outside the dates the platform's time zone rules cover.
std::optional<struct timespec> DayNumberToFileTime(DayNumber value);

std::string DateToText(DayNumber value);  // locale short date, 4-digit year
std::string TimeToText(DayNumber value);  // locale long time
// Date, blank, time; the time is left out when it is exactly midnight.
std::string DateTimeToText(DayNumber value);
// Reads the locale's form first and then the other forms a stored date may have been written
// in (by the other program, under another locale, or before both set their locale alike):
// the C form (month/day/year), ISO year-month-day and day.month.year dates, each with a
// 24-hour or an AM/PM time ("%H:%M:%S" or "%H.%M.%S") or none. Years have four digits.
std::optional<DayNumber> TextToDateTime(const std::string& text);

// Time of day in the long time format with every non-digit removed: 14:05:09 -> "140509".
std::string TimeDigits(DayNumber value);

}  // namespace vw
