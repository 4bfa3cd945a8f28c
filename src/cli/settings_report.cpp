/*
 * Prints the settings store's check on standard error and picks the status to go on or stop with.
 */
#include "cli/settings_report.h"

#include <cstdio>

#include "cli/cli_context.h"

namespace vw::cli {

int ReportSettingsFile(const SettingsStore& store) {
  const Result<std::vector<std::string>> report = store.CheckSettingsFile();
  if (!report.ok()) {
    std::fprintf(stderr, "vaultwick-cli: %s\n", report.error().c_str());
    return kExitFailed;
  }
  // Notes are only printed; the tool still goes on with kExitOk.
  for (const std::string& note : report.value())
    std::fprintf(stderr, "vaultwick-cli: %s\n", note.c_str());
  return kExitOk;
}

}  // namespace vw::cli
