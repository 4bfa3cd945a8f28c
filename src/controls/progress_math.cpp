#include "progress_math.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vw::controls {

void ProgressRange::SetPosition(double position) {
  position_ = position;
  ClampPosition();
}

void ProgressRange::SetMax(double max) {
  max_ = max;
  if (max_ < min_) min_ = max_;
  ClampPosition();
}

void ProgressRange::SetMin(double min) {
  min_ = min;
  if (min_ > max_) max_ = min_;
  ClampPosition();
}

void ProgressRange::ClampPosition() {
  // A ratio of two zero counts (0 of 0 bytes) is no position: show the bar empty.
  if (std::isnan(position_)) position_ = min_;
  position_ = std::clamp(position_, min_, max_);
}

double ProgressFraction(double min, double max, double position, int steps) {
  if (max == min || !(position > min)) return 0;
  // Measured from Min, so a range that does not start at 0 still ends at a full bar.
  double fraction = std::clamp((position - min) / std::fabs(max - min), 0.0, 1.0);
  if (steps > 0) fraction = std::nearbyint(steps * fraction) / steps;  // ties to even
  return fraction;
}

std::string FormatProgressValue(double position, const std::string& suffix) {
  if (!std::isfinite(position)) position = 0;
  char buffer[64];
  auto [end, error] =
      std::to_chars(buffer, buffer + sizeof buffer, position, std::chars_format::fixed, 2);
  std::string text = error == std::errc() ? std::string(buffer, end) : std::string("0.00");
  std::replace(text.begin(), text.end(), '.', ',');
  if (text == "-0,00") text = "0,00";
  return text + suffix;
}

int StepSeparatorOffset(int k, int steps, int length) {
  if (steps <= 0) return 0;
  return static_cast<int>(static_cast<long long>(k) * length / steps);
}

}  // namespace vw::controls
