#include <cstdio>

#include "cli/commands.h"
#include "settings/backup_items.h"
#include "util/datetime.h"

namespace vw::cli {

// The settings window's Add rule; the item is saved at once.
int AddCommand(CliContext& context) {
  const auto& args = context.args;
  if (args.size() < 2 || args.size() > 4)
    return UsageError("add takes SOURCE TARGET [TYPE [INTERVAL]]");
  BackupItemFields fields;
  fields.source = args[0];
  fields.target = args[1];
  if (args.size() > 2) fields.type = args[2];
  if (args.size() > 3) fields.interval = args[3];
  int selected = -1;
  BackupListEdit edit = AddBackupItem(
      fields, context.settings.backupList, selected,
      [&context](const std::string& question) { return context.host.Confirm(question); }, Now(),
      FolderRulesOf(context.settings));
  if (!edit.ok()) {
    context.host.ShowError(edit.error());
    return kExitFailed;
  }
  if (!edit.value()) return kExitFailed;
  if (const Status saved = context.store.SaveBackupTimes(context.settings); !saved.ok()) {
    context.host.ShowError(saved.error());
    return kExitFailed;
  }
  std::printf(
      "%d\t%s\n", selected,
      FormatBackupRow(context.settings.backupList[static_cast<std::size_t>(selected)]).c_str());
  return kExitOk;
}

}  // namespace vw::cli
