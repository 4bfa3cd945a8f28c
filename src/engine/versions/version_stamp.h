#pragma once
// The name of a run's folder in the versions store: the run's local date and time as
// "YYYY-MM-DD HHMMSS". Names sort as the times they stand for.

#include <string>
#include <string_view>

#include "util/datetime.h"

namespace vw {

// The stamp of `when`, to the second (the milliseconds are dropped).
std::string VersionStampText(DayNumber when);

// True when `text` is exactly a stamp of a real date and time; `when` receives it.
[[nodiscard]] bool ReadVersionStamp(std::string_view text, DayNumber& when);

}  // namespace vw
