#pragma once
// Removal of old archives: the ZIP archives directly in the archive folder whose last-write
// time lies more than `remove_older_than` days from now are deleted.

#include "logbook/log_book.h"
#include "settings/settings.h"
#include "util/datetime.h"

namespace vw {

// Returns false when the age limit is not a number. An entry of the listing that cannot be
// read (a file name holding ";") ends the step with a std::runtime_error carrying the
// listing's error text, for the run to report as an exception of the run.
bool RemoveOldArchives(const Settings& settings, LogBook& log, DayNumber now);

}  // namespace vw
