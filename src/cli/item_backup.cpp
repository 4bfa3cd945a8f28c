/*
 * Turns the item number typed after "versions" or "restore" into that item's source, target and
 * versions place, and checks a typed PATH before it is split. Failures are printed here with the
 * tool's prefix, except text that is not a number, which goes through UsageError and its usage
 * lines.
 */
#include "cli/item_backup.h"

#include <cstdio>

#include "engine/versions/relative_path.h"
#include "settings/backup_item.h"
#include "util/paths.h"
#include "util/text.h"

namespace vw::cli {

void PrintError(const std::string& text) {
  std::fprintf(stderr, "vaultwick-cli: %s\n", text.c_str());
}

Result<std::vector<std::string>> ReadTypedPath(const std::string& typed) {
  if (typed.empty()) return Error("the path is empty; name . for the whole backup");
  return SplitRelativePath(typed);
}

std::optional<ItemBackup> FindItemBackup(CliContext& context, const std::string& number,
                                         int& status) {
  const std::vector<BackupItem>& items = context.settings.backupList;
  const std::optional<std::int64_t> parsed = ParseInt64(number);
  if (!parsed) {
    status = UsageError("the item number " + number + " is not a number (see list)");
    return std::nullopt;
  }
  const std::int64_t row = *parsed;
  // Set to failure before the range and target checks, so each early return below carries it; only
  // the path that finds the item sets kExitOk. For example, "3" with three items (rows 0 to 2)
  // fails the range check with status 1.
  status = kExitFailed;
  if (row < 0 || row >= static_cast<std::int64_t>(items.size())) {
    PrintError("no backup item number " + number + " (see list)");
    return std::nullopt;
  }
  ItemBackup item;
  item.row = static_cast<int>(row);
  item.source = items[static_cast<std::size_t>(row)].Source();
  item.target = items[static_cast<std::size_t>(row)].Target();
  // The target must be a folder now, as the versions place is looked up inside it.
  if (!IsDirectory(item.target)) {
    PrintError("target folder [" + item.target + "] of item " + number + " not available");
    return std::nullopt;
  }
  item.place = VersionsPlaceOf(item.source, item.target, context.settings.dontCreateDir);
  status = kExitOk;
  return item;
}

}  // namespace vw::cli
