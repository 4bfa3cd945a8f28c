#pragma once
// Whether the target folders of items that wait for them are there. A folder found missing
// is looked at again only after kTargetLookSpacing, so a drive that is not plugged in (or a
// network path that hangs) is not asked every second; a folder that is there is always seen
// the moment it is asked about.

#include <functional>
#include <map>
#include <string>

#include "util/datetime.h"

namespace vw {

// 5 seconds, in days: a folder that appears is seen within this, well inside 10 seconds.
inline constexpr double kTargetLookSpacing = 5.0 / 86400;

class TargetWatch {
 public:
  using FolderTest = std::function<bool(const std::string& folder)>;
  TargetWatch();  // looks with TargetArrived
  explicit TargetWatch(FolderTest test) : test_(std::move(test)) {}

  // Whether `folder` is there at `now`: a missing one is taken as still missing until
  // kTargetLookSpacing has passed since it was last looked at (or the clock went back).
  bool Present(const std::string& folder, DayNumber now);
  // Forgets the folders whose last look has run out by `now`.
  void DropStale(DayNumber now);

 private:
  FolderTest test_;
  std::map<std::string, DayNumber> missingSince_;  // folder, when it was last found missing
};

}  // namespace vw
