#pragma once
// The settings file holds one value a line, and a carriage return or line feed ends a line:
// a value holding one would come back cut, its rest read as keys of its own.

#include <string>
#include <string_view>

#include "settings/settings.h"

namespace vw {

inline constexpr const char* kMaskUnstorable = "A file mask cannot contain a line break.";

bool HoldsLineBreak(std::string_view value);

// The box text for the first setting that cannot be stored, or "" when all can.
std::string UnstorableSetting(const Settings& settings);
// The same for the backup list alone.
std::string UnstorableBackupList(const Settings& settings);

}  // namespace vw
