#pragma once
// The right to read files the user could not open otherwise (CAP_DAC_READ_SEARCH), which a
// backup needs for a complete copy of a tree. Raised once at start-up when the program file
// or the user is granted it.

#include "util/result.h"

namespace vw {

// Raises CAP_DAC_READ_SEARCH into the effective set when the process is permitted it;
// success when it is effective afterwards.
Status EnableBackupReadCapability();

}  // namespace vw
