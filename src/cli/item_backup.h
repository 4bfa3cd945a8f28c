#pragma once
// The backup item that "versions N" and "restore N" name, and where its backup lies.

#include <optional>
#include <string>

#include "cli/cli_context.h"
#include "engine/versions/versions_place.h"

namespace vw::cli {

struct ItemBackup {
  int row = 0;
  std::string source, target;  // as the item's row holds them
  VersionsPlace place;
};

// Item `number` (as "list" numbers them) with its backup's place. Otherwise none, after the
// line that says why, and `status` the exit status: a usage error for a text that is no
// number, a failure for a number no item has or an item whose target folder is not there.
std::optional<ItemBackup> FindItemBackup(CliContext& context, const std::string& number,
                                         int& status);

// A line on standard error, prefixed with the tool's name.
void PrintError(const std::string& text);

}  // namespace vw::cli
