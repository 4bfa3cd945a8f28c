#include "app/restore_progress_host.h"

namespace vw::app {

void RestoreProgressHost::SetProgressPosition(ProgressBar bar, int position) {
  if (bar != ProgressBar::Overall || last_.exchange(position) == position) return;
  QMetaObject::invokeMethod(
      receiver_, [show = show_, position] { show(position); }, Qt::QueuedConnection);
}

}  // namespace vw::app
