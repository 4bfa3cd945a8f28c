/*
 * Caches only misses. Each folder found missing keeps the time of that look, and Present answers
 * from it while it is fresh. A look that finds the folder forgets the entry.
 */
#include "schedule/target_watch.h"

#include "schedule/target_arrival.h"

namespace vw {
namespace {

bool LookIsFresh(DayNumber lookedAt, DayNumber now) {
  // A look dated after now (the clock went back) is not fresh, so the folder is looked at again at
  // once.
  return lookedAt <= now && now - lookedAt < kTargetLookSpacing;
}

}  // namespace

TargetWatch::TargetWatch()
    : test_([](const std::string& folder) { return TargetArrived(folder); }) {}

bool TargetWatch::Present(const std::string& folder, DayNumber now) {
  const auto seen = missingSince_.find(folder);
  if (seen != missingSince_.end() && LookIsFresh(seen->second, now)) return false;
  if (test_(folder)) {
    if (seen != missingSince_.end()) missingSince_.erase(seen);
    return true;
  }
  missingSince_[folder] = now;
  return false;
}

void TargetWatch::DropStale(DayNumber now) {
  std::erase_if(missingSince_, [now](const auto& look) { return !LookIsFresh(look.second, now); });
}

}  // namespace vw
