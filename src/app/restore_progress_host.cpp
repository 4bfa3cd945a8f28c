/*
 * Maps the entry's 0–100 position into its share of the bar (from 0.25, to 0.75, position 40 gives
 * 45) and posts each new value to the receiver's thread.
 */
#include "app/restore_progress_host.h"

namespace vw::app {

void RestoreProgressHost::SetProgressPosition(ProgressBar bar, int position) {
  if (bar != ProgressBar::Overall) return;
  const int shown = static_cast<int>(from_ * 100 + (to_ - from_) * position);
  if (last_.exchange(shown) == shown) return;
  QMetaObject::invokeMethod(
      receiver_, [show = show_, shown] { show(shown); }, Qt::QueuedConnection);
}

}  // namespace vw::app
