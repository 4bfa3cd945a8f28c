#pragma once
// The file name of the archive made from one mirrored folder: named after the folder, with
// the date and optionally the time of day, in the archive folder.

#include <string>

#include "settings/settings.h"
#include "util/datetime.h"

namespace vw {

// autoarchivefolder + MirrorFolderName(folder) [+ "_" + date [+ "_" + time digits]] + ".zip".
std::string ArchiveFileName(const Settings& settings, const std::string& folder, DayNumber now);

}  // namespace vw
