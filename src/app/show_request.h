#pragma once
// A second start of the program asks the running copy to show its window, then ends. The
// running copy listens on a local socket beside its instance lock (in $XDG_RUNTIME_DIR, or
// the private fallback folder), open to its own user only. The request is one short line;
// anything else is ignored, so the socket can do nothing but bring the window forward.

#include <QObject>
#include <QString>

class QLocalServer;

namespace vw::app {

// Where the running copy listens; empty when there is no safe folder for it.
QString ShowRequestSocketPath();

class ShowRequestServer : public QObject {
  Q_OBJECT

 public:
  explicit ShowRequestServer(QObject* parent = nullptr);

  // Starts listening at `path`. Call only while holding the instance lock: a socket left
  // there by a copy that crashed is replaced. False when it cannot listen (the program
  // then simply runs without the channel).
  bool Listen(const QString& path);

 signals:
  void showRequested();

 private:
  void Accept();

  QLocalServer* server_;
};

// The second start's side: asks the copy listening at `path` to show its window. False when
// none answered within `timeoutMs`.
bool AskRunningCopyToShow(const QString& path, int timeoutMs = 2000);

}  // namespace vw::app
