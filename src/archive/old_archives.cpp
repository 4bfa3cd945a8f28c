/*
 * Deletes the ZIP archives listed in the archive folder whose recorded time lies more than the
 * configured number of days from `now`, logging each step and counting failed deletions. The
 * listing comes back as text lines joined by a separator, which ReadDetailItem splits.
 * RemoveOldArchivesCompletely turns the count into one yes-or-no answer.
 */
#include "archive/old_archives.h"

#include <cmath>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "util/dir_listing.h"
#include "util/paths.h"
#include "util/text.h"

namespace vw {

bool RemoveOldArchives(const Settings& settings, LogBook& log, DayNumber now, int* failedCount) {
  // A setting that does not convert to a number stops the step before anything is listed or
  // deleted.
  const std::optional<std::int64_t> days = settings.remove_older_than.Number();
  if (!days) {
    log.Add("..failed to convert days to remove setting to number");
    return false;
  }
  log.Add("Checking for old files on " + settings.autoarchivefolder + "..");

  // The listing and ReadDetailItem must use the same separator, since each line is split by it.
  constexpr char kSeparator = ';';
  std::vector<std::string> candidates;
  ListFilesDetailed(candidates, settings.autoarchivefolder, "*.zip", kSeparator);

  int removed = 0;
  int failed = 0;
  for (const std::string& entry : candidates) {
    const Result<DetailItem> read = ReadDetailItem(entry, kSeparator);
    if (!read.ok()) throw std::runtime_error(read.error());
    const DetailItem& item = read.value();
    const std::string name = LongPathName(item.path);
    // fabs measures the distance in either direction, so a file dated far in the future also goes.
    // With a limit of 30 and now 1000, time 965 gives 35 and is removed, while time 975 gives 25
    // and is kept.
    if (std::fabs(now - item.time) <= static_cast<double>(*days)) continue;
    if (fs::RemoveFile(name) == 0) {
      ++removed;
      if (settings.showactions) log.Add("..file " + name + " removed");
    } else {
      if (settings.showactions) log.Add("..failed to delete " + name);
      ++failed;
    }
  }

  if (removed >= 1 && failed == 0) {
    log.Add(".." + std::to_string(removed) + " files removed");
  } else if (removed >= 1) {
    log.Add(".." + std::to_string(removed) + " of " + std::to_string(removed + failed) +
            " files was removed");
  } else {
    log.Add("..no files removed.");
  }
  // This is only reached after the loop, so an exception from an unreadable entry leaves
  // *failedCount unchanged.
  if (failedCount) *failedCount = failed;
  return true;
}

bool RemoveOldArchivesCompletely(const Settings& settings, LogBook& log, DayNumber now) {
  int failed = 0;
  // When the days setting is not a number, the call answers false and failed stays 0.
  return RemoveOldArchives(settings, log, now, &failed) && failed == 0;
}

}  // namespace vw
