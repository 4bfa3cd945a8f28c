#pragma once
// The gradient rule shared by the styled button, panel and progress bar, as plain geometry:
// a list of filled bands (rectangles or ellipses) with their colours, painted in order.
// Kept free of the toolkit so the colours can be checked without pixels.

#include <vector>

#include "util/rgb.h"

namespace vw::controls {

enum GradientStyle { gsHorizontal, gsVertical, gsEllipse, gsHorCenter, gsVerCenter };

// start + (end - start) * step / steps for each channel, rounded to the nearest integer with
// halves going to the even neighbour. `steps` below 1 counts as 1.
Rgb GradientColor(Rgb start, Rgb end, long long step, long long steps);

struct GradientBand {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool ellipse = false;  // a filled ellipse inscribed in the rectangle
  Rgb color;
};

// Bands that fill a width x height area from start to end in the given style. An empty area
// gives no bands.
std::vector<GradientBand> GradientBands(GradientStyle style, Rgb start, Rgb end, int width,
                                        int height);

}  // namespace vw::controls
