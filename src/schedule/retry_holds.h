#pragma once
// Items whose last run failed, each held back from the scheduler until a set moment. A failed
// run puts the item's stamp back, so without a hold the item would be due again at once and
// a missing drive would fail the item every tick.

#include <map>
#include <optional>
#include <string>
#include <utility>

#include "util/datetime.h"

namespace vw {

// How long a failed item waits before the scheduler tries it again: 15 minutes, in days.
inline constexpr double kRetryDelay = 15.0 / (24 * 60);

class RetryHolds {
 public:
  // The item is not started before `notBefore`.
  void Hold(const std::string& source, const std::string& target, DayNumber notBefore);
  void Release(const std::string& source, const std::string& target);
  // When the item may be started again; nothing when it is not held.
  std::optional<DayNumber> NotBefore(const std::string& source, const std::string& target) const;
  // Forgets the holds that have ended by `now`.
  void DropEnded(DayNumber now);

 private:
  std::map<std::pair<std::string, std::string>, DayNumber> holds_;
};

}  // namespace vw
