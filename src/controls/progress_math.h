#pragma once
// The progress bar's numbers without pixels: the Min/Max/Position rules, the filled fraction
// with its snapping to whole steps, and the value text.

#include <string>

namespace vw::controls {

// Min <= Position <= Max holds after every setter.
class ProgressRange {
 public:
  double min() const { return min_; }
  double max() const { return max_; }
  double position() const { return position_; }

  void SetPosition(double position);
  void SetMax(double max);  // below Min moves Min down with it
  void SetMin(double min);  // above Max moves Max up with it

 private:
  void ClampPosition();
  double min_ = 0;
  double max_ = 0;
  double position_ = 0;
};

// The filled part, 0 … 1. With steps above 0 it snaps to whole steps (halves to even).
double ProgressFraction(double min, double max, double position, int steps);

// `position` as "0.00" with a decimal comma, followed by `suffix`: (51, "%") -> "51,00%".
std::string FormatProgressValue(double position, const std::string& suffix);

// x (or y) of the k-th of steps - 1 separator lines across a bar of `length` pixels.
int StepSeparatorOffset(int k, int steps, int length);

}  // namespace vw::controls
