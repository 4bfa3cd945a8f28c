#pragma once
// Decides whether the update window's becoming active starts a check. Every activation does,
// unless a check runs, or the activation only hands the focus back from a box of the check:
// desktops deliver that activation later than the box's close, possibly after the check has
// ended, and it must not start the same check (and its questions) all over again.

namespace vw::app {

class UpdateActivationGate {
 public:
  // A box of the check is about to open over the window.
  void BoxOpening(bool windowVisible) {
    ++boxesOpen_;
    if (windowVisible) returning_ = true;
  }
  void BoxClosed() {
    if (boxesOpen_ > 0) --boxesOpen_;
  }
  // The window became active: true when a check is to start.
  bool Activated(bool checkRunning) {
    if (returning_) {
      returning_ = false;
      return false;
    }
    return !checkRunning;
  }
  // The user left the window (not for one of the check's boxes), or it was hidden: the next
  // activation is a new one.
  void Deactivated() {
    if (boxesOpen_ == 0) returning_ = false;
  }
  void Hidden() { returning_ = false; }

 private:
  int boxesOpen_ = 0;
  bool returning_ = false;
};

}  // namespace vw::app
