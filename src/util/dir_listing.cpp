/*
 * Lists a folder's matching files as separator-joined lines and reads such a line back into a
 * DetailItem. ListFilesDetailed writes the path, the local modification time as a general-format
 * day number, the size and the mode, each followed by the separator, and adds up the sizes.
 * ReadDetailItem takes the path as everything before the first separator, then parses the next
 * three fields. It returns the error texts as they stand.
 */
#include "util/dir_listing.h"

#include <limits>

#include "platform/file_system.h"
#include "util/paths.h"
#include "util/text.h"
#include "util/unique_fd.h"
#include "util/wildcard.h"

namespace vw {

std::int64_t ListFilesDetailed(std::vector<std::string>& list, const std::string& folder,
                               const std::string& pattern, char separator) {
  const std::string base = AddBackslash(folder);
  std::int64_t total = 0;
  // An empty folder name lists nothing.
  if (base.empty()) return 0;
  UniqueFd opened(fs::OpenFolder(base));
  if (!opened.valid()) return 0;
  std::vector<fs::FolderEntry> entries;
  // A listing that breaks off lists what it read.
  (void)fs::ReadFolderEntries(opened.get(), entries);
  const std::string sep(1, separator);
  const FilePattern selected(pattern);  // the names listed are names, not patterns
  for (const fs::FolderEntry& entry : entries) {
    const std::string& name = entry.name;
    // Skips "." and "..", along with every other dot name.
    if (name.empty() || name.front() == '.') continue;  // hidden
    fs::FileStat st{};
    // Follows links: a link to a file is listed with the file's size and time.
    if (fs::StatTargetAt(opened.get(), name, &st) != 0 || S_ISDIR(st.st_mode)) continue;
    if (!selected.Matches(name)) continue;
    // The mode is written as a signed 32-bit number, the range that ReadDetailItem accepts back.
    list.push_back(base + name + sep + FormatGeneral(FileTimeToDayNumber(st.st_mtim)) + sep +
                   std::to_string(static_cast<std::int64_t>(st.st_size)) + sep +
                   std::to_string(static_cast<std::int32_t>(st.st_mode)) + sep);
    total += static_cast<std::int64_t>(st.st_size);
  }
  return total;
}

Result<DetailItem> ReadDetailItem(const std::string& entry, char separator) {
  const std::string prefix = "Internal error:\r";
  const std::size_t p1 = entry.find(separator);
  if (p1 == std::string::npos)
    return Error(prefix + "Detail item file name position was not found.");
  const std::size_t p2 = entry.find(separator, p1 + 1);
  if (p2 == std::string::npos) return Error(prefix + "Detail item time position was not found.");
  // The time is the general-format number that ListFilesDetailed wrote, read back as a decimal.
  const std::string timeText = entry.substr(p1 + 1, p2 - p1 - 1);
  double time = 0;
  if (!TryParseDecimal(timeText, time))
    return Error(prefix + timeText + "\ris not valid floating point value.");
  const std::size_t p3 = entry.find(separator, p2 + 1);
  if (p3 == std::string::npos) return Error(prefix + "Detail item size position was not found.");
  const std::string sizeText = entry.substr(p2 + 1, p3 - p2 - 1);
  std::int64_t size = 0;
  if (!TryParseInt64(sizeText, size))
    return Error(prefix + sizeText + "\ris not valid integer value.");
  const std::size_t p4 = entry.find(separator, p3 + 1);
  if (p4 == std::string::npos) return Error(prefix + "Detail item attr was not found.");
  const std::string attrText = entry.substr(p3 + 1, p4 - p3 - 1);
  std::int64_t attributes = 0;
  // Values outside int32 fail with the same message as text that is not a number.
  if (!TryParseInt64(attrText, attributes) ||
      attributes < std::numeric_limits<std::int32_t>::min() ||
      attributes > std::numeric_limits<std::int32_t>::max())
    return Error(prefix + attrText + "\ris not valid integer value.");
  DetailItem item;
  item.path = entry.substr(0, p1);
  item.time = time;
  item.size = size;
  item.attributes = static_cast<std::int32_t>(attributes);
  return item;
}

}  // namespace vw
