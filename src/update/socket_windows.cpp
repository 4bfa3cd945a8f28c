// winsock2.h first: windows.h would otherwise bring the old winsock.h.
#include "update/socket_shim.h"

#include <algorithm>
#include <climits>

#include "desktop/win_text.h"

namespace vw::net {
namespace {

// Clears the inherit flag on the socket handle; the result is not checked, so a failure leaves the
// socket as it was.
void KeepFromChildren(NativeSocket s) {
  ::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
}

}  // namespace

// The lambda runs once, thread-safely, on the first call; it asks for Winsock 2.2, and a failure
// makes every later call return false as well.
bool StartSockets() {
  // Started once and never cleaned up: sockets may be in use until the process ends.
  static const bool started = [] {
    WSADATA data{};
    return ::WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return started;
}

UniqueSocket OpenTcpSocket(bool nonBlocking) {
  if (!StartSockets()) return UniqueSocket();
  // WSA_FLAG_OVERLAPPED matches what socket() would create; an invalid socket is returned as it
  // is.
  UniqueSocket s(::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                              WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT));
  if (!s) return s;
  KeepFromChildren(s.get());  // where the flag is not known
  // A socket that cannot be made non-blocking is closed, and an invalid one is returned.
  if (nonBlocking && !SetNonBlocking(s.get())) s.reset();
  return s;
}

bool SetNonBlocking(NativeSocket s) {
  u_long on = 1;
  return ::ioctlsocket(s, FIONBIO, &on) == 0;
}

bool SetServerAddressUse(NativeSocket s) {
  const BOOL yes = TRUE;
  return ::setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&yes),
                      sizeof yes) == 0;
}

UniqueSocket AcceptNonBlocking(NativeSocket listening) {
  // The accepted socket is made non-inheritable and non-blocking afterwards; on failure it is
  // closed and an invalid socket is returned.
  UniqueSocket s(::accept(listening, nullptr, nullptr));
  if (!s) return s;
  KeepFromChildren(s.get());
  if (!SetNonBlocking(s.get())) s.reset();
  return s;
}

// Binds a listener to loopback on port 0 so the system picks a free port, and reads that port back
// with getsockname. A blocking socket then connects to it, and accept takes the other end. A
// backlog of one lets connect finish before accept runs. The listener closes when it leaves scope,
// and a and b change only on success.
bool MakeSocketPair(UniqueSocket& a, UniqueSocket& b) {
  UniqueSocket listening = OpenTcpSocket(false);
  if (!listening) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  int length = sizeof address;
  if (::bind(listening.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listening.get(), 1) != 0 ||
      ::getsockname(listening.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return false;
  UniqueSocket first = OpenTcpSocket(false);
  if (!first || ::connect(first.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    return false;
  UniqueSocket second(::accept(listening.get(), nullptr, nullptr));
  if (!second) return false;
  KeepFromChildren(second.get());
  a = std::move(first);
  b = std::move(second);
  return true;
}

int LastError() {
  return ::WSAGetLastError();
}

bool WouldBlock(int error) {
  return error == WSAEWOULDBLOCK;
}

bool Interrupted(int error) {
  return error == WSAEINTR;
}

bool ConnectPending(int error) {
  // A non-blocking connect on Winsock reports WSAEWOULDBLOCK; WSAEINPROGRESS is accepted as well.
  return error == WSAEWOULDBLOCK || error == WSAEINPROGRESS;
}

std::string ErrorText(int error) {
  return win::ErrorText(static_cast<DWORD>(error));
}

long Send(NativeSocket s, const char* data, std::size_t size) {
  // Lengths are capped at INT_MAX, the most the Winsock call takes, and callers send the rest in
  // their loops. Winsock raises no SIGPIPE, so no flag is passed.
  return ::send(s, data, static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
}

long Receive(NativeSocket s, char* data, std::size_t size) {
  return ::recv(s, data, static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
}

// select() rather than WSAPoll: WSAPoll does not report a connect that failed on every
// Windows version, select() does (in the exception set).
int Poll(pollfd* fds, std::size_t count, int timeoutMs) {
  fd_set readable, writable, failed;
  FD_ZERO(&readable);
  FD_ZERO(&writable);
  FD_ZERO(&failed);
  // An fd_set holds at most FD_SETSIZE sockets, so a larger count is refused as invalid.
  if (count > FD_SETSIZE) {
    ::WSASetLastError(WSAEINVAL);
    return -1;
  }
  for (std::size_t i = 0; i < count; ++i) {
    fds[i].revents = 0;
    if (fds[i].events & POLLIN) FD_SET(fds[i].fd, &readable);
    if (fds[i].events & POLLOUT) FD_SET(fds[i].fd, &writable);
    // Every socket is watched for errors whatever it asked for, so a failed connect comes back as
    // POLLERR.
    FD_SET(fds[i].fd, &failed);
  }
  // A timeout of 1500 ms becomes 1 s and 500000 µs; a negative timeout passes no timeval and waits
  // without end, as poll does.
  timeval wait{timeoutMs / 1000, (timeoutMs % 1000) * 1000};
  // Winsock ignores the first argument.
  const int ready = ::select(0, &readable, &writable, &failed, timeoutMs < 0 ? nullptr : &wait);
  if (ready == SOCKET_ERROR) return -1;
  int marked = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (FD_ISSET(fds[i].fd, &readable)) fds[i].revents |= POLLIN;
    if (FD_ISSET(fds[i].fd, &writable)) fds[i].revents |= POLLOUT;
    if (FD_ISSET(fds[i].fd, &failed)) fds[i].revents |= POLLERR;
    if (fds[i].revents != 0) ++marked;
  }
  // Counts entries, not set memberships. A socket that is both readable and writable counts once,
  // as poll counts it, while select's own result counts it twice.
  return marked;
}

int PendingError(NativeSocket s) {
  int error = 0;
  int length = sizeof error;
  return ::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) == 0
             ? error
             : -1;
}

void ShutdownSend(NativeSocket s) {
  ::shutdown(s, SD_SEND);
}

void ShutdownBoth(NativeSocket s) {
  ::shutdown(s, SD_BOTH);
}

}  // namespace vw::net
