#pragma once
// The engine's host while the Restore window restores on its worker thread: the overall
// bar's position, within the share of the selection the entry being restored fills, is
// brought to the window's thread (once per change of percent); the restore asks no
// questions, so the boxes answer No and show nothing.

#include <QObject>
#include <atomic>
#include <functional>

#include "host/host.h"

namespace vw::app {

class RestoreProgressHost : public Host {
 public:
  // `show` runs on the thread of `receiver` with each new position (0 … 100).
  RestoreProgressHost(QObject* receiver, std::function<void(int)> show)
      : receiver_(receiver), show_(std::move(show)) {}

  bool Confirm(const std::string&) override { return false; }
  void ShowError(const std::string&) override {}
  void ShowWarning(const std::string&) override {}
  void ShowInformation(const std::string&) override {}
  ChangesAnswer ShowChanges(const std::vector<std::string>&) override {
    return ChangesAnswer::CancelBackup;
  }

  void SetProgressPosition(ProgressBar bar, int position) override;
  // A new restore begins at 0, with the whole bar for itself.
  void Reset() {
    last_ = -1;
    from_ = 0;
    to_ = 1;
  }
  // The part of the bar (0 to 1) the next entry of a selection fills; on the worker's thread.
  void SetShare(double from, double to) {
    from_ = from;
    to_ = to;
  }

 private:
  // Written and read on the worker's thread only (Reset comes before the worker starts).
  double from_ = 0;
  double to_ = 1;
  QObject* receiver_;
  std::function<void(int)> show_;
  std::atomic<int> last_{-1};
};

}  // namespace vw::app
