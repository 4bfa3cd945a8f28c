#include <cstdio>

#include "cli/commands.h"

namespace vw::cli {

// One line per backup item: its number (for "run N") and its row text as stored.
int ListCommand(CliContext& context) {
  if (!context.args.empty()) return UsageError("list takes no arguments");
  for (std::size_t i = 0; i < context.settings.backupList.size(); ++i)
    std::printf("%zu\t%s\n", i, FormatBackupRow(context.settings.backupList[i]).c_str());
  return kExitOk;
}

}  // namespace vw::cli
