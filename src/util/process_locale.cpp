/*
 * Resets everything to C, so only LC_CTYPE and LC_TIME follow the user.
 */
#include "util/process_locale.h"

#include <clocale>

namespace vw {

void SetUpProcessLocale() {
  std::setlocale(LC_ALL, "C");
  std::setlocale(LC_CTYPE, "");
  std::setlocale(LC_TIME, "");
}

}  // namespace vw
