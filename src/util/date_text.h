#pragma once
// Writing and reading date-time texts by strftime-style formats, by hand: the C runtime on
// Windows has no strptime and its strftime knows neither flags nor several conversions.
// Conversions: %d %e %m %Y %y %H %k %I %l %M %S %p %P %a %A %b %B %h %n %t %% and the
// shorthands %D %F %T %R %r; flags "-" (no padding), "_" (blanks), "0" (zeros) and "^"
// (upper case). Names are those of `names`.

#include <array>
#include <string>

#include "util/datetime.h"

namespace vw {

// The texts a locale writes for months, weekdays and the two halves of the day.
struct DateNames {
  std::array<std::string, 12> months, shortMonths;     // January first
  std::array<std::string, 7> weekdays, shortWeekdays;  // Sunday first
  std::string am, pm;
};

DateNames EnglishDateNames();  // the C locale's

std::string WriteDateText(const DateTimeParts& parts, const std::string& format,
                          const DateNames& names);

// Reads `format` from the start of `text` into `parts` (the fields the format holds; the others
// stay) and returns the position after it, or nullptr when the text does not match. Like
// strptime, a blank in the format takes any run of blanks, numbers may have leading blanks and
// fewer digits, and names are matched without regard to ASCII letter case.
const char* ReadDateText(const char* text, const std::string& format, const DateNames& names,
                         DateTimeParts& parts);

}  // namespace vw
