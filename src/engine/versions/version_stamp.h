#pragma once
// The name of a run's folder in the versions store: the run's local date and time as
// "YYYY-MM-DD HHMMSS", and "-2", "-3", ... after it for the second and later runs that began
// in the same second.

#include <optional>
#include <string>
#include <string_view>

#include "util/datetime.h"

namespace vw {

// The stamp of `when`, to the second (the milliseconds are dropped).
std::string VersionStampText(DayNumber when);

// The most runs one second's stamp names.
inline constexpr int kMaxRunsPerStamp = 99;

// The folder name of the `sequence`th run (from 1) that began at `stamp`.
std::string VersionStampWithSequence(const std::string& stamp, int sequence);

// The time of `text` when it is exactly a stamp of a real date and time, with or without its
// sequence.
[[nodiscard]] std::optional<DayNumber> ReadVersionStamp(std::string_view text);

// For stamps ReadVersionStamp reads: true when `a` names an earlier run than `b`.
bool VersionStampBefore(std::string_view a, std::string_view b);

}  // namespace vw
