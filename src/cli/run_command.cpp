#include <cstdio>

#include "cli/backup_session.h"
#include "cli/commands.h"
#include "util/text.h"

namespace vw::cli {

// "run N" runs row N; "run" runs every row in list order, as the Backup button does.
int RunCommand(CliContext& context) {
  if (context.args.size() > 1) return UsageError("run takes at most one item number");
  BackupSession session(context);
  BackupEngine& engine = session.engine();
  const std::vector<BackupItem>& items = context.settings.backupList;
  if (items.empty() && context.args.empty()) {
    // Nothing backed up is no success: a lost or emptied settings file must not go unnoticed.
    std::fprintf(stderr, "vaultwick-cli: no backup items in %s\n",
                 context.store.SettingsFilePath().c_str());
    return kExitFailed;
  }
  bool allSucceeded = true;
  auto runRow = [&](std::size_t row) {
    // Copies: the run stamps its item in the list.
    const std::string source = items[row].Source();
    const std::string target = items[row].Target();
    allSucceeded = engine.Run(source, source, target).Succeeded() && allSucceeded;
  };
  if (context.args.size() == 1) {
    const std::int64_t row = ParseInt64(context.args[0]).value_or(-1);
    if (row < 0 || row >= static_cast<std::int64_t>(items.size()))
      return UsageError("no backup item number " + context.args[0] + " (see list)");
    runRow(static_cast<std::size_t>(row));
  } else {
    const std::size_t count = items.size();  // taken once, as BackupAll does
    for (std::size_t row = 0; row < count; ++row) runRow(row);
  }
  return allSucceeded && !context.interrupted() ? kExitOk : kExitFailed;
}

}  // namespace vw::cli
