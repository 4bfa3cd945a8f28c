#pragma once
// The engine's host while the Restore window restores on its worker thread: the overall
// bar's position is brought to the window's thread (once per change of percent); the restore
// asks no questions, so the boxes answer No and show nothing.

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
  // A new restore begins at 0.
  void Reset() { last_ = -1; }

 private:
  QObject* receiver_;
  std::function<void(int)> show_;
  std::atomic<int> last_{-1};
};

}  // namespace vw::app
