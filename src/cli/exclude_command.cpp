#include <cstdio>
#include <string>
#include <vector>

#include "cli/commands.h"

namespace vw::cli {

namespace {

constexpr const char* kNoneOption = "--none";

}  // namespace

// Without arguments prints the excluded folders, one a line. With masks, they become the
// list (saved at once) and are printed; "--none" empties it.
int ExcludeFoldersCommand(CliContext& context) {
  Settings& settings = context.settings;
  if (!context.args.empty()) {
    std::vector<std::string> masks;
    const bool none = context.args.size() == 1 && context.args[0] == kNoneOption;
    for (const std::string& arg : context.args) {
      if (none) break;
      // An empty mask would match no folder: most likely an empty shell variable.
      if (arg.empty() || arg == kNoneOption)
        return UsageError("exclude-folders takes MASK... or --none alone");
      masks.push_back(arg);
    }
    settings.excludedFolders = masks;
    if (const Status saved = context.store.SaveExcludedFolders(settings); !saved.ok()) {
      context.host.ShowError(saved.error());
      return kExitFailed;
    }
  }
  for (const std::string& mask : settings.excludedFolders) std::printf("%s\n", mask.c_str());
  return kExitOk;
}

}  // namespace vw::cli
