#pragma once
// The file name of the archive made from one mirrored folder: named after the folder, with
// the date and optionally the time of day, in the archive folder.

#include <string>

#include "settings/settings.h"
#include "util/datetime.h"

namespace vw {

// The letters A-Z, a-z and digits 0-9 of `folder` in order; empty with `dontcreatedir` on.
// The rule of the engine's TargetSubfolderName, so the archive is named after the mirror.
std::string ArchiveSubfolderName(const Settings& settings, const std::string& folder);

// autoarchivefolder + subfolder name [+ "_" + date [+ "_" + time digits]] + ".zip".
std::string ArchiveFileName(const Settings& settings, const std::string& folder, DayNumber now);

}  // namespace vw
