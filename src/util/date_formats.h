#pragma once
// The strftime/strptime formats behind the date-time texts, and the texts for given formats
// (the locale-bound functions of datetime.h use the formats of the current LC_TIME locale).
// On Windows the formats and names come from the user's regional settings (GetLocaleInfoEx),
// or from the invariant locale, whose forms are the C locale's, while LC_TIME is "C".

#include <optional>
#include <string>

#include "util/date_text.h"
#include "util/datetime.h"

namespace vw {

struct DateTimeFormats {
  std::string date;  // e.g. "%m/%d/%Y"
  std::string time;  // e.g. "%H:%M:%S"
};

// The locale's short date format with a four-digit year, and its long time format. A format
// whose text could not be read back to the same second is replaced by an ISO-like one.
DateTimeFormats LocaleDateTimeFormats();
// The locale's month and weekday names and its AM and PM texts.
DateNames LocaleDateNames();

// A Windows date or time picture ("dd.MM.yyyy", "h:mm:ss tt") as a strftime format
// ("%d.%m.%Y", "%-I:%M:%S %p"), before it is normalized.
std::string FormatFromLocalePicture(const std::string& picture);

// Rewrites a d_fmt / t_fmt text so that what it writes reads back exactly: four-digit years,
// shorthands expanded, alternative-era and alternative-digit modifiers dropped.
// `amPmUsable` tells whether the locale has distinct, non-empty AM and PM texts.
std::string NormalizeDateFormat(const std::string& format);
std::string NormalizeTimeFormat(const std::string& format, bool amPmUsable);

std::string FormatDayNumber(DayNumber value, const std::string& format);
std::string DateTimeToText(DayNumber value, const DateTimeFormats& formats);
std::optional<DayNumber> TextToDateTime(const std::string& text, const DateTimeFormats& formats);

}  // namespace vw
