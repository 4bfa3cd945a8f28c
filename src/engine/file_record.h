#pragma once
// The text form of a file record, "path|time|size|attributes|", and its three readers.
// Linux names may hold "|": with four or more separators the numeric fields are read from
// the right, so such a name stays whole.

#include <cstdint>
#include <string>
#include <string_view>

#include "util/datetime.h"

namespace vw {

inline constexpr char kRecordSeparator = '|';

std::string RecordPath(std::string_view record);
// -1 when a separator is missing or the field is not a number (decimal comma).
DayNumber RecordTime(std::string_view record);
// -1 when a separator is missing or the field is not a 64-bit integer.
std::int64_t RecordSize(std::string_view record);

std::string FormatRecord(std::string_view path, DayNumber time, std::int64_t size,
                         std::uint32_t attributes);

}  // namespace vw
