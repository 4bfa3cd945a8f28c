#include "app/session_end_signals.h"

namespace vw::app {

// Windows asks a window program to end through the session's end query only (main.cpp
// connects commitDataRequest): there is nothing further to watch.
struct SessionEndSignals::Watch {};

SessionEndSignals::SessionEndSignals(std::function<void()>) : watch_(std::make_unique<Watch>()) {}

SessionEndSignals::~SessionEndSignals() = default;

}  // namespace vw::app
