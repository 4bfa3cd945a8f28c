// Windows describes its regional date and time formats as pictures ("dd.MM.yyyy",
// "h:mm:ss tt"); the date-time texts are written and read by strftime-style formats.
#include <string>

#include "util/date_formats.h"

namespace vw {
namespace {

// The conversion for a run of `count` letters `letter`, or "" for a run that writes nothing
// worth keeping (eras).
std::string ConversionFor(char letter, std::size_t count) {
  switch (letter) {
    case 'd':
      return count == 1 ? "%-d" : count == 2 ? "%d" : count == 3 ? "%a" : "%A";
    case 'M':
      return count == 1 ? "%-m" : count == 2 ? "%m" : count == 3 ? "%b" : "%B";
    case 'y':
      return count <= 2 ? "%y" : "%Y";
    case 'h':
      return count == 1 ? "%-I" : "%I";
    case 'H':
      return count == 1 ? "%-H" : "%H";
    case 'm':
      return count == 1 ? "%-M" : "%M";
    case 's':
      return count == 1 ? "%-S" : "%S";
    case 't':
      return "%p";
    default:  // 'g': the era
      return "";
  }
}

}  // namespace

std::string FormatFromLocalePicture(const std::string& picture) {
  std::string out;
  for (std::size_t i = 0; i < picture.size();) {
    const char c = picture[i];
    if (c == '\'') {
      // Quoted text, in which two quotes stand for one.
      std::size_t k = i + 1;
      for (; k < picture.size(); ++k) {
        if (picture[k] != '\'') {
          out += picture[k] == '%' ? std::string("%%") : std::string(1, picture[k]);
        } else if (k + 1 < picture.size() && picture[k + 1] == '\'') {
          out += '\'';
          ++k;
        } else {
          break;
        }
      }
      i = k + 1;
      continue;
    }
    if (std::string("dMyhHmstg").find(c) != std::string::npos) {
      std::size_t k = i;
      while (k < picture.size() && picture[k] == c) ++k;
      out += ConversionFor(c, k - i);
      i = k;
      continue;
    }
    out += c == '%' ? std::string("%%") : std::string(1, c);
    ++i;
  }
  return out;
}

}  // namespace vw
