#include "app/start_options.h"

#include <string_view>

#include "desktop/autostart.h"
#include "settings/settings_store.h"

namespace vw::app {

StartOptions ReadStartOptions(int argc, const char* const* argv) {
  StartOptions options;
  for (int n = 1; n < argc && argv[n]; ++n)
    if (std::string_view(argv[n]) == kStartMinimizedFlag) options.minimized = true;
#ifdef _WIN32
  // The Run entry passes no argument: while it exists, every start is minimized.
  if (AutostartEntryExists(kStartupEntryName)) options.minimized = true;
#endif
  return options;
}

}  // namespace vw::app
