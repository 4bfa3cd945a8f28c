#pragma once
// What vaultwick-cli says about the settings file before any command: one line on standard
// error for each thing the user must know. A file that cannot be used ends the tool with
// status 1 before any command could act on default settings.

#include "settings/settings_store.h"

namespace vw::cli {

// Prints the report; returns the exit status to end with, or kExitOk to go on.
int ReportSettingsFile(const SettingsStore& store);

}  // namespace vw::cli
