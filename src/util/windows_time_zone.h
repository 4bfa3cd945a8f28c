#pragma once
// Windows only: civil time in a given time zone, by the rules that zone record holds (the
// system's zone for the year is what LocalTimeOf and UtcSecondsOf use).

#include <windows.h>

#include <cstdint>
#include <optional>

#include "util/datetime.h"

namespace vw {

std::optional<DateTimeParts> LocalTimeIn(const TIME_ZONE_INFORMATION& zone,
                                         std::int64_t utcSeconds);
std::optional<std::int64_t> UtcSecondsIn(const TIME_ZONE_INFORMATION& zone,
                                         const DateTimeParts& local);

}  // namespace vw
