/*
 * Keeps one not-before moment for each source and target pair in a map. Holding an item again
 * overwrites its moment, and asking about an item that was never held returns nothing.
 */
#include "schedule/retry_holds.h"

namespace vw {

void RetryHolds::Hold(const std::string& source, const std::string& target, DayNumber notBefore) {
  holds_[{source, target}] = notBefore;
}

void RetryHolds::Release(const std::string& source, const std::string& target) {
  holds_.erase({source, target});
}

std::optional<DayNumber> RetryHolds::NotBefore(const std::string& source,
                                               const std::string& target) const {
  const auto found = holds_.find({source, target});
  if (found == holds_.end()) return std::nullopt;
  return found->second;
}

void RetryHolds::DropEnded(DayNumber now) {
  // A hold ends at the moment it names: when now equals notBefore, the entry is dropped.
  std::erase_if(holds_, [now](const auto& hold) { return !(now < hold.second); });
}

}  // namespace vw
