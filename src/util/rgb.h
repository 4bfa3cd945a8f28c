#pragma once
// A colour as its red, green and blue parts (0 to 255). The scheduler's status colours and the
// styled controls' gradients use it; neither needs the toolkit's colour type for that.

namespace vw {

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

}  // namespace vw
