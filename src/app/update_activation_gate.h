#pragma once
// Decides whether the update window's becoming active starts a check. It does when the window
// has just been shown or the user has been away from it, and no check runs. Getting the
// activation back from one of the check's own boxes is no such return: desktops hand it back
// when they like, possibly after the check has ended, and it must not start the same check
// (and ask its questions) all over again.

namespace vw::app {

class UpdateActivationGate {
 public:
  void Shown() { armed_ = true; }
  // A box of the check opens over the window, and closes again.
  void BoxOpening() { ++boxesOpen_; }
  void BoxClosed() {
    if (boxesOpen_ > 0) --boxesOpen_;
  }
  // The window lost the activation: to the user's elsewhere, unless to a box of the check.
  void Deactivated() {
    if (boxesOpen_ == 0) armed_ = true;
  }
  // The window became active: true when a check is to start.
  bool Activated(bool checkRunning) {
    const bool start = armed_ && !checkRunning;
    armed_ = false;
    return start;
  }

 private:
  int boxesOpen_ = 0;
  bool armed_ = false;
};

}  // namespace vw::app
