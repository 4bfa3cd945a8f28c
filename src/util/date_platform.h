#pragma once
// What the date-time functions take from the platform: its time zone rules, and writing and
// reading the fields of a date-time text (datetime_posix.cpp, datetime_windows.cpp).

#include <cstdint>
#include <optional>
#include <string>

#include "util/datetime.h"

namespace vw {

// UTC seconds since 1970 as local civil time, by the zone rules in force at that instant;
// nothing outside the range the platform covers.
std::optional<DateTimeParts> LocalTimeOf(std::int64_t utcSeconds);
// Local civil time (milliseconds left aside) as UTC seconds since 1970.
std::optional<std::int64_t> UtcSecondsOf(const DateTimeParts& local);

// Writes `parts` by a strftime format, with the locale's names.
std::string WriteDateFields(const DateTimeParts& parts, const std::string& format);
// Reads the fields of `format` from the start of `text` into `parts` (date fields and time
// fields as the format holds them) and returns the position after them, or nullptr.
const char* ReadDateFields(const char* text, const std::string& format, DateTimeParts& parts);

}  // namespace vw
