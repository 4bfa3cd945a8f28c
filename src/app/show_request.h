#pragma once
// A second start of the program asks the running copy to show its window, then ends. The
// running copy listens on a local socket open to its own user only: on Linux beside its
// instance lock (in $XDG_RUNTIME_DIR, or the private fallback folder), on Windows a named pipe
// whose name holds the log-on session and the user, as the instance mutex is per session. The
// request is one short line; anything else is ignored, so the socket can do nothing but bring the
// window forward.

#include <QObject>
#include <QString>

#include "util/result.h"

class QLocalServer;

namespace vw::app {

// Where the running copy listens; empty when there is no safe folder for it.
QString ShowRequestSocketPath();

class ShowRequestServer : public QObject {
  Q_OBJECT

 public:
  explicit ShowRequestServer(QObject* parent = nullptr);

  // Starts listening at `path`. Call only while holding the instance lock: a socket left
  // there by a copy that crashed is replaced. Fails with the reason when it cannot listen
  // (the program then simply runs without the channel).
  Status Listen(const QString& path);

 signals:
  void showRequested();

 private:
  void Accept();

  QLocalServer* server_;
};

// The second start's side: asks the copy listening at `path` to show its window. Fails when
// none answered within `timeoutMs`.
Status AskRunningCopyToShow(const QString& path, int timeoutMs = 2000);

}  // namespace vw::app
