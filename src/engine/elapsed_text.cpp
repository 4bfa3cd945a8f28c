/*
 * Formats a duration's magnitude in hours, minutes or seconds with two decimals.
 */
#include "engine/elapsed_text.h"

#include <cmath>

#include "util/text.h"

namespace vw {

std::string ElapsedText(double seconds) {
  const double s = std::fabs(seconds);
  if (s > 500) return FormatFixed(s / 3600, 2) + " h).";
  if (s > 100) return FormatFixed(s / 60, 2) + " min).";
  return FormatFixed(s, 2) + " s).";
}

}  // namespace vw
