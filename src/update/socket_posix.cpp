/*
 * POSIX side of the socket shim: each function is a thin wrapper over one system call.
 * Close-on-exec and non-blocking mode are set in the same call that creates a socket, so no child
 * can inherit it between creation and flagging. Error codes are errno values.
 */
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "update/socket_shim.h"

namespace vw::net {

// There is nothing to start on POSIX.
bool StartSockets() {
  return true;
}

UniqueSocket OpenTcpSocket(bool nonBlocking) {
  return UniqueSocket(
      ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0));
}

bool SetNonBlocking(NativeSocket s) {
  // Reads the current flags first, so that adding O_NONBLOCK keeps the others.
  const int flags = ::fcntl(s, F_GETFL);
  return flags >= 0 && ::fcntl(s, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool SetServerAddressUse(NativeSocket s) {
  const int yes = 1;
  return ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes) == 0;
}

UniqueSocket AcceptNonBlocking(NativeSocket listening) {
  // accept4 puts both flags on the new socket in the same call.
  return UniqueSocket(::accept4(listening, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK));
}

bool MakeSocketPair(UniqueSocket& a, UniqueSocket& b) {
  int pair[2];
  // Gives a local stream pair, left blocking and closed on exec; a and b change only on success.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return false;
  a.reset(pair[0]);
  b.reset(pair[1]);
  return true;
}

// Must be read right after the failing call, before anything else can set errno.
int LastError() {
  return errno;
}

bool WouldBlock(int error) {
  // Both codes are tested because they differ on some systems.
  return error == EAGAIN || error == EWOULDBLOCK;
}

bool Interrupted(int error) {
  return error == EINTR;
}

bool ConnectPending(int error) {
  return error == EINPROGRESS;
}

std::string ErrorText(int error) {
  return std::strerror(error);
}

long Send(NativeSocket s, const char* data, std::size_t size) {
  // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error instead of a signal.
  return ::send(s, data, size, MSG_NOSIGNAL);
}

long Receive(NativeSocket s, char* data, std::size_t size) {
  return ::recv(s, data, size, 0);
}

int Poll(pollfd* fds, std::size_t count, int timeoutMs) {
  return ::poll(fds, static_cast<nfds_t>(count), timeoutMs);
}

int PendingError(NativeSocket s) {
  int error = 0;
  socklen_t length = sizeof error;
  // Yields 0 when the pending connect succeeded.
  return ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &length) == 0 ? error : -1;
}

void ShutdownSend(NativeSocket s) {
  ::shutdown(s, SHUT_WR);
}

void ShutdownBoth(NativeSocket s) {
  ::shutdown(s, SHUT_RDWR);
}

}  // namespace vw::net
