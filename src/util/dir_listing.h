#pragma once
// Detailed listing of the files of one folder that match a name pattern.

#include <cstdint>
#include <string>
#include <vector>

#include "util/datetime.h"
#include "util/result.h"

namespace vw {

// Appends "path<sep>time<sep>size<sep>attributes<sep>" per matching file; returns the total size.
std::int64_t ListFilesDetailed(std::vector<std::string>& list, const std::string& folder,
                               const std::string& pattern, char separator);

struct DetailItem {
  std::string path;
  DayNumber time = 0;
  std::int64_t size = 0;
  std::int32_t attributes = 0;
};

// A malformed entry fails with the exact "Internal error:" text.
Result<DetailItem> ReadDetailItem(const std::string& entry, char separator);

}  // namespace vw
