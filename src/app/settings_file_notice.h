#pragma once
// What the desktop program tells the user about the settings file when it starts: boxes
// for what the file holds that the program cannot use.

#include "settings/settings_store.h"

class QWidget;

namespace vw::app {

void ShowSettingsFileReport(QWidget* parent, const SettingsStore& store);

}  // namespace vw::app
