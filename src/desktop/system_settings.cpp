/*
 * Sets startWithSystem from whether the autostart entry exists and, only with priorityDrop, lowers
 * the process to kBelowNormalNice; a set hook replaces each system call.
 */
#include "desktop/system_settings.h"

#include "desktop/autostart.h"
#include "desktop/process_priority.h"
#include "settings/settings_store.h"

namespace vw {

void ApplySystemSettings(Settings& settings, const SystemSettingHooks& hooks) {
  settings.startWithSystem = hooks.startupEntryExists ? hooks.startupEntryExists()
                                                      : AutostartEntryExists(kStartupEntryName);
  if (!settings.priorityDrop) return;
  if (hooks.lowerPriority)
    hooks.lowerPriority(kBelowNormalNice);
  else
    LowerProcessPriority(kBelowNormalNice);
}

}  // namespace vw
