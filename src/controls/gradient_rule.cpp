/*
 * Turns a gradient style into bands of solid colour. Each colour is computed per channel with
 * exact integer arithmetic and half-to-even rounding, so the results depend only on the inputs and
 * can be compared exactly.
 */
#include "gradient_rule.h"

#include <algorithm>

namespace vw::controls {
namespace {

// numerator / denominator (denominator > 0) rounded to nearest, halves to even.
long long DivRoundHalfEven(long long numerator, long long denominator) {
  // Worked: 5/2 gives 2 (halfway, and 2 is even), 7/2 gives 4, and -5/2 is first floored to -3
  // remainder 1 and then rounds to -2.
  long long quotient = numerator / denominator;
  long long remainder = numerator % denominator;
  if (remainder < 0) {  // make it a floor division
    quotient -= 1;
    remainder += denominator;
  }
  const long long twice = 2 * remainder;
  if (twice > denominator || (twice == denominator && (quotient % 2 != 0))) ++quotient;
  return quotient;
}

// The whole value is rounded, not just the change, so an odd start still rounds to even.
int Channel(int start, int end, long long step, long long steps) {
  // E.g. 0 to 255 at step 1 of 2 is 255/2 = 127.5, which rounds to the even 128.
  return static_cast<int>(DivRoundHalfEven(start * steps + (end - start) * step, steps));
}

}  // namespace

Rgb GradientColor(Rgb start, Rgb end, long long step, long long steps) {
  // Guards the division: steps of 0 or below act as 1.
  steps = std::max(1LL, steps);
  return {Channel(start.r, end.r, step, steps), Channel(start.g, end.g, step, steps),
          Channel(start.b, end.b, step, steps)};
}

std::vector<GradientBand> GradientBands(GradientStyle style, Rgb start, Rgb end, int width,
                                        int height) {
  std::vector<GradientBand> bands;
  if (width <= 0 || height <= 0) return bands;
  switch (style) {
    case gsHorizontal:
      for (int i = 0; i < width; ++i)
        bands.push_back({i, 0, 1, height, false, GradientColor(start, end, i, width)});
      break;
    case gsVertical:
      for (int i = 0; i < height; ++i)
        bands.push_back({0, i, width, 1, false, GradientColor(start, end, i, height)});
      break;
    case gsEllipse: {
      // Ellipse 0 fills the whole area's corners too, so lay a plain start fill under it.
      bands.push_back({0, 0, width, height, false, start});
      // One ring for each pixel of the shorter side, each inset by k/(2n) of the width and height.
      // For 10 x 4, n is 4 and the rings are 10x4, 8x4, 6x2 and 4x2; the fifth would be 0 wide, so
      // the loop stops early.
      const long long n = std::max(1, std::min(width, height));
      for (long long k = 0; k <= n; ++k) {
        const int dx = static_cast<int>(k * width / (2 * n));
        const int dy = static_cast<int>(k * height / (2 * n));
        const int w = width - 2 * dx;
        const int h = height - 2 * dy;
        if (w <= 0 || h <= 0) break;
        bands.push_back({dx, dy, w, h, true, GradientColor(start, end, k, n)});
      }
      break;
    }
    case gsHorCenter: {
      // Steps run from both edges towards the middle, each mirrored pair of columns sharing a
      // colour: for width 5, n is 3, and columns 0 and 4, then 1 and 3, then the lone middle
      // column 2 are filled.
      const int n = std::max(1, (width + 1) / 2);
      for (int i = 0; i < n; ++i) {
        const Rgb color = GradientColor(start, end, i, n);
        bands.push_back({i, 0, 1, height, false, color});
        // Skips the mirror when it is the same middle column of an odd width, so no column is
        // pushed twice.
        if (width - 1 - i != i) bands.push_back({width - 1 - i, 0, 1, height, false, color});
      }
      break;
    }
    case gsVerCenter: {
      const int n = std::max(1, (height + 1) / 2);
      for (int i = 0; i < n; ++i) {
        const Rgb color = GradientColor(start, end, i, n);
        bands.push_back({0, i, width, 1, false, color});
        if (height - 1 - i != i) bands.push_back({0, height - 1 - i, width, 1, false, color});
      }
      break;
    }
  }
  return bands;
}

}  // namespace vw::controls
