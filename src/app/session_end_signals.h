#pragma once
// Ends the program as a log-off does when the system asks it to stop outside the session
// manager. On Linux SIGTERM and SIGHUP (a desktop without a session manager sends them) are
// handled on the window's thread; on Windows log-off and shut-down arrive as the session's
// end query, which Qt turns into commitDataRequest, so nothing is watched there.

#include <functional>
#include <memory>

namespace vw::app {

class SessionEndSignals {
 public:
  explicit SessionEndSignals(std::function<void()> onEnd);
  ~SessionEndSignals();
  SessionEndSignals(const SessionEndSignals&) = delete;
  SessionEndSignals& operator=(const SessionEndSignals&) = delete;

 private:
  struct Watch;
  std::unique_ptr<Watch> watch_;
};

}  // namespace vw::app
