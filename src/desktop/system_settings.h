#pragma once
// The two settings the system carries rather than the settings file: whether the program
// starts at log-on (the autostart entry decides, not a key) and the lowered priority of
// prioritydrop. Applied by whoever loads the settings, right after the load.

#include <functional>

#include "settings/settings.h"

namespace vw {

// What applying asks of the system; tests replace them. An unset member is the real one.
struct SystemSettingHooks {
  std::function<bool()> startupEntryExists;     // the "Vaultwick" autostart entry
  std::function<void(int nice)> lowerPriority;  // LowerProcessPriority
};

// Sets startWithSystem from the autostart entry and, with prioritydrop, lowers the priority.
void ApplySystemSettings(Settings& settings, const SystemSettingHooks& hooks = {});

}  // namespace vw
