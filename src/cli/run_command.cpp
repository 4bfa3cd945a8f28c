#include <cstdio>

#include "cli/backup_session.h"
#include "cli/commands.h"
#include "settings/backup_items.h"
#include "util/text.h"

namespace vw::cli {

// "run N" runs row N; "run" runs every row in list order, as the Backup button does.
int RunCommand(CliContext& context) {
  if (context.args.size() > 1) return UsageError("run takes at most one item number");
  BackupSession session(context);
  BackupEngine& engine = session.engine();
  std::vector<std::string>& rows = context.settings.backupList;
  if (rows.empty() && context.args.empty()) {
    // Nothing backed up is no success: a lost or emptied settings file must not go unnoticed.
    std::fprintf(stderr, "vaultwick-cli: no backup items in %s\n",
                 context.store.SettingsFilePath().c_str());
    return kExitFailed;
  }
  bool allSucceeded = true;
  auto runRow = [&](int row) {
    const std::string source = GetColValue(rows, row, kColSource);
    const std::string target = GetColValue(rows, row, kColTarget);
    allSucceeded = engine.Run(source, source, target).Succeeded() && allSucceeded;
  };
  if (context.args.size() == 1) {
    std::int64_t row = -1;
    if (!TryParseInt64(context.args[0], row) || row < 0 ||
        row >= static_cast<std::int64_t>(rows.size()))
      return UsageError("no backup item number " + context.args[0] + " (see list)");
    runRow(static_cast<int>(row));
  } else {
    const int count = static_cast<int>(rows.size());  // taken once, as BackupAll does
    for (int row = 0; row < count; ++row) runRow(row);
  }
  return allSucceeded && !context.interrupted() ? kExitOk : kExitFailed;
}

}  // namespace vw::cli
