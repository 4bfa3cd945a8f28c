#include <cstdio>

#include "cli/commands.h"
#include "cli/item_backup.h"
#include "engine/versions/relative_path.h"
#include "engine/versions/version_store.h"

namespace vw::cli {
namespace {

// "current" or the stamp, kind, bytes and path, tab-separated as "list" separates its lines.
void PrintEntry(const VersionEntry& entry) {
  std::printf("%s\t%s\t%lld\t%s\n", entry.stamp.empty() ? "current" : entry.stamp.c_str(),
              entry.kind == VersionKind::File ? "file" : "folder",
              static_cast<long long>(entry.size), entry.path.empty() ? "." : entry.path.c_str());
}

}  // namespace

// "versions N [PATH]": the mirror's copy of PATH and every version kept of it, newest first.
int VersionsCommand(CliContext& context) {
  if (context.args.empty() || context.args.size() > 2)
    return UsageError("versions takes an item number and at most one path");
  const std::string path = context.args.size() == 2 ? context.args[1] : ".";
  const Result<std::vector<std::string>> split = ReadTypedPath(path);
  if (!split.ok()) return UsageError(split.error());
  const std::vector<std::string>& names = split.value();
  int status = kExitOk;
  const std::optional<ItemBackup> item = FindItemBackup(context, context.args[0], status);
  if (!item) return status;

  const VersionListing listing = VersionStore(item->place).List(path);
  for (const VersionEntry& entry : listing.entries) PrintEntry(entry);
  std::fflush(stdout);
  for (const std::string& folder : listing.unreadable) PrintError("cannot read " + folder);
  if (listing.entries.empty())
    PrintError("no copy or kept version of " + (names.empty() ? "." : JoinNames(names)) +
               " in the backup of item " + context.args[0]);
  return listing.entries.empty() || !listing.unreadable.empty() ? kExitFailed : kExitOk;
}

}  // namespace vw::cli
