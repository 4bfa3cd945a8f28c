#include "cli/item_backup.h"

#include <cstdio>

#include "settings/backup_items.h"
#include "util/paths.h"
#include "util/text.h"

namespace vw::cli {

void PrintError(const std::string& text) {
  std::fprintf(stderr, "vaultwick-cli: %s\n", text.c_str());
}

std::optional<ItemBackup> FindItemBackup(CliContext& context, const std::string& number,
                                         int& status) {
  const std::vector<std::string>& rows = context.settings.backupList;
  std::int64_t row = -1;
  if (!TryParseInt64(number, row)) {
    status = UsageError("the item number " + number + " is not a number (see list)");
    return std::nullopt;
  }
  status = kExitFailed;
  if (row < 0 || row >= static_cast<std::int64_t>(rows.size())) {
    PrintError("no backup item number " + number + " (see list)");
    return std::nullopt;
  }
  ItemBackup item;
  item.row = static_cast<int>(row);
  item.source = GetColValue(rows, item.row, kColSource);
  item.target = GetColValue(rows, item.row, kColTarget);
  if (!IsDirectory(item.target)) {
    PrintError("target folder [" + item.target + "] of item " + number + " not available");
    return std::nullopt;
  }
  item.place = VersionsPlaceOf(item.source, item.target, context.settings.dontcreatedir);
  status = kExitOk;
  return item;
}

}  // namespace vw::cli
