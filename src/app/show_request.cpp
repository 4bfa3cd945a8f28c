/*
 * Two ends of the show request: the server accepts local-socket clients and emits showRequested
 * only when one sends exactly the show line in time, and the client connects, writes that line and
 * disconnects. Each accepted client is owned by the server object, carries a single-shot deadline
 * timer that aborts it, and deletes itself once disconnected, which also deletes its timer.
 */
#include "app/show_request.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

namespace vw::app {
namespace {

constexpr QByteArrayView kShowLine = "show\n";
// A client gets this long to send its line; then it is dropped.
constexpr int kClientMs = 2000;

}  // namespace

ShowRequestServer::ShowRequestServer(QObject* parent)
    : QObject(parent), server_(new QLocalServer(this)) {
  server_->setObjectName("ShowRequestServer");
  // Made private before it takes its name: no other user can connect.
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  connect(server_, &QLocalServer::newConnection, this, &ShowRequestServer::Accept);
}

Status ShowRequestServer::Listen(const QString& path) {
  if (path.isEmpty()) return Error("no folder for the socket");
  // Any socket left at the path is removed first, so listening succeeds after a crash; this is
  // also why Listen needs the instance lock.
  QLocalServer::removeServer(path);
  if (!server_->listen(path)) return Error(server_->errorString().toStdString());
  return {};
}

void ShowRequestServer::Accept() {
  while (QLocalSocket* client = server_->nextPendingConnection()) {
    client->setParent(this);
    // The read buffer holds no more than one line, so a client that sends more cannot make the
    // server hold more than that.
    client->setReadBufferSize(kShowLine.size());
    auto* deadline = new QTimer(client);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, client, &QLocalSocket::abort);
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    connect(client, &QLocalSocket::readyRead, this, [this, client] {
      // A partial line waits for the next readyRead or the deadline: with 3 of the 5 bytes in,
      // nothing is read yet.
      if (client->bytesAvailable() < kShowLine.size()) return;
      const QByteArray line = client->read(kShowLine.size());
      // The client is dropped after its first line, whatever it held, so a connection gives at
      // most one request.
      client->abort();
      if (line == kShowLine) emit showRequested();
    });
    deadline->start(kClientMs);
  }
}

Status AskRunningCopyToShow(const QString& path, int timeoutMs) {
  if (path.isEmpty()) return Error("no folder for the socket");
  QLocalSocket socket;
  socket.connectToServer(path, QIODevice::WriteOnly);
  if (!socket.waitForConnected(timeoutMs)) return Error(socket.errorString().toStdString());
  socket.write(kShowLine.data(), kShowLine.size());
  // It also counts as sent when the wait ran out but nothing remains to write.
  const bool sent = socket.waitForBytesWritten(timeoutMs) || socket.bytesToWrite() == 0;
  Status answer = sent ? Status() : Error(socket.errorString().toStdString());
  socket.disconnectFromServer();
  // Waits only when the disconnect did not complete at once.
  if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
  return answer;
}

}  // namespace vw::app
