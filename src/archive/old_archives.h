#pragma once
// Removal of old archives: the ZIP archives directly in the archive folder whose last-write
// time lies more than `remove_older_than` days from now are deleted.

#include "logbook/log_book.h"
#include "settings/settings.h"
#include "util/datetime.h"

namespace vw {

// Returns false when the age limit is not a number; `failed`, when given, receives the number
// of archives that could not be deleted. An entry of the listing that cannot be read (a file
// name holding ";") ends the step with a std::runtime_error carrying the listing's error
// text, for the run to report as an exception of the run.
[[nodiscard]] bool RemoveOldArchives(const Settings& settings, LogBook& log, DayNumber now,
                                     int* failed = nullptr);
// As the run calls it: true only when the limit was a number and every old archive went.
[[nodiscard]] bool RemoveOldArchivesCompletely(const Settings& settings, LogBook& log,
                                               DayNumber now);

}  // namespace vw
