#pragma once
// Runs one backup job at a time on a thread of its own, so the window's event loop keeps
// answering during a long run. Start and the signal are on the window's thread.

#include <QObject>
#include <atomic>
#include <functional>
#include <thread>

namespace vw::app {

class RunWorker : public QObject {
  Q_OBJECT

 public:
  explicit RunWorker(QObject* parent = nullptr) : QObject(parent) {}
  // A job still going is waited for (pumping events, so its boxes can be answered).
  ~RunWorker() override;

  // True from Start until `finished` has been emitted.
  bool Busy() const { return busy_; }
  // False when a job is busy; otherwise runs `job` on a new thread.
  bool Start(std::function<void()> job);
  // Pumps events until the job (if any) has ended and `finished` was emitted.
  void WaitUntilIdle();

 signals:
  // On the window's thread, after the job's thread has been joined.
  void finished();

 private:
  void Finish();

  std::thread thread_;
  bool busy_ = false;
  std::atomic<bool> jobDone_{false};
};

}  // namespace vw::app
