#pragma once
// The backup item that "versions N" and "restore N" name, and where its backup lies.

#include <optional>
#include <string>
#include <vector>

#include "cli/cli_context.h"
#include "engine/versions/versions_place.h"
#include "util/result.h"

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

// The names of a PATH typed on the command line. An empty PATH (an unset shell variable) is
// refused rather than read as the whole backup, which only "." names.
Result<std::vector<std::string>> ReadTypedPath(const std::string& typed);

// A line on standard error, prefixed with the tool's name.
void PrintError(const std::string& text);

}  // namespace vw::cli
