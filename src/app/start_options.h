#pragma once
// What the command line asks of the desktop program's start. The only option is the one the
// Linux autostart entry passes (kStartMinimizedFlag): the window starts minimized. On Windows
// the Run entry passes none, and every start is minimized while it exists. Other arguments
// (Qt's own, for example) are left to others.

namespace vw::app {

struct StartOptions {
  bool minimized = false;
};

StartOptions ReadStartOptions(int argc, const char* const* argv);

}  // namespace vw::app
