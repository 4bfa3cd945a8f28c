#pragma once
// When a long loop updates its display and lets pending events run. Updating on every
// record or progress report would cost more than the work itself; never updating would
// freeze the window and hide the Abort button's effect. So a loop updates once `every`
// calls have gone by without an update, and, when it drives a bar, whenever the bar would
// move. Each update starts a new count.

namespace vw {

class ProgressThrottle {
 public:
  // `every` 0: only a move of the bar makes an update due.
  explicit constexpr ProgressThrottle(int every = 0) : every_(every) {}

  // Counts one call; true when the display is to be updated now.
  bool Due(bool barMoves = false) {
    if (every_ > 0) ++sinceUpdate_;
    if (!barMoves && (every_ == 0 || sinceUpdate_ < every_)) return false;
    sinceUpdate_ = 0;
    return true;
  }
  // Makes the next call due, as if the count had nearly run out.
  void DueOnNextCall() { sinceUpdate_ = every_ > 0 ? every_ - 1 : 0; }

 private:
  int every_;
  int sinceUpdate_ = 0;
};

}  // namespace vw
