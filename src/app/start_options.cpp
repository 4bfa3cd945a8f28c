#include "app/start_options.h"

#include <string_view>

#include "desktop/autostart.h"

namespace vw::app {

StartOptions ReadStartOptions(int argc, const char* const* argv) {
  StartOptions options;
  for (int n = 1; n < argc && argv[n]; ++n)
    if (std::string_view(argv[n]) == kStartMinimizedFlag) options.minimized = true;
  return options;
}

}  // namespace vw::app
