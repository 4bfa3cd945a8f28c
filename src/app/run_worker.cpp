#include "app/run_worker.h"

#include <QCoreApplication>
#include <QEventLoop>

namespace vw::app {

RunWorker::~RunWorker() {
  if (!thread_.joinable()) return;
  // The job's last act is to post Finish, which wakes the wait.
  while (!jobDone_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  if (thread_.joinable()) thread_.join();
}

bool RunWorker::Start(std::function<void()> job) {
  if (busy_) return false;
  busy_ = true;
  jobDone_ = false;
  thread_ = std::thread([this, job = std::move(job)] {
    try {
      job();
    } catch (...) {
      // The engine reports its own failures; nothing may escape a thread.
    }
    jobDone_ = true;
    QMetaObject::invokeMethod(
        this, [this] { Finish(); }, Qt::QueuedConnection);
  });
  return true;
}

void RunWorker::WaitUntilIdle() {
  while (busy_) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void RunWorker::Finish() {
  if (thread_.joinable()) thread_.join();
  if (!busy_) return;
  busy_ = false;
  emit finished();
}

}  // namespace vw::app
