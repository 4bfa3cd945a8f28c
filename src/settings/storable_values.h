#pragma once
// The settings file holds one value a line, and a carriage return or line feed ends a line:
// a value holding one would come back cut, its rest read as keys of its own.

#include <string>
#include <string_view>

#include "settings/settings.h"
#include "util/result.h"

namespace vw {

inline constexpr const char* kMaskUnstorable = "A file mask cannot contain a line break.";
inline constexpr const char* kExcludedFolderUnstorable =
    "An excluded folder cannot contain a line break.";

bool HoldsLineBreak(std::string_view value);

// Success when every setting can be stored; else the box text for the first that cannot.
Status CheckSettingsStorable(const Settings& settings);
// The same for the backup list alone.
Status CheckBackupListStorable(const Settings& settings);

}  // namespace vw
