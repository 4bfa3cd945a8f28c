#include "cli/settings_report.h"

#include <cstdio>

#include "cli/cli_context.h"

namespace vw::cli {

int ReportSettingsFile(const SettingsStore& store) {
  const SettingsFileReport report = store.CheckSettingsFile();
  if (!report.unusable.empty()) {
    std::fprintf(stderr, "vaultwick-cli: %s\n", report.unusable.c_str());
    return kExitFailed;
  }
  for (const std::string& note : report.notes)
    std::fprintf(stderr, "vaultwick-cli: %s\n", note.c_str());
  return kExitOk;
}

}  // namespace vw::cli
