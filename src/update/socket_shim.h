#pragma once
// The socket calls the update client, the reference server and their tests share, over BSD
// sockets and Winsock alike: the handle type, closing, non-blocking mode, poll, sends that
// raise no SIGPIPE, error codes and their texts. Everything else is one code path.

#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include "util/unique_fd.h"
#endif

#include <cstddef>
#include <string>
#include <utility>

namespace vw::net {

#ifdef _WIN32
using NativeSocket = SOCKET;
inline constexpr NativeSocket kNoSocket = INVALID_SOCKET;

// Owns a Winsock socket: closed on every path.
class UniqueSocket {
 public:
  UniqueSocket() = default;
  explicit UniqueSocket(NativeSocket s) : s_(s) {}
  ~UniqueSocket() { reset(); }
  UniqueSocket(UniqueSocket&& other) noexcept : s_(std::exchange(other.s_, kNoSocket)) {}
  UniqueSocket& operator=(UniqueSocket&& other) noexcept {
    if (this != &other) reset(std::exchange(other.s_, kNoSocket));
    return *this;
  }
  UniqueSocket(const UniqueSocket&) = delete;
  UniqueSocket& operator=(const UniqueSocket&) = delete;

  NativeSocket get() const { return s_; }
  bool valid() const { return s_ != kNoSocket; }
  explicit operator bool() const { return valid(); }
  NativeSocket release() { return std::exchange(s_, kNoSocket); }
  void reset(NativeSocket s = kNoSocket) {
    if (s_ != kNoSocket) ::closesocket(s_);
    s_ = s;
  }
  bool close() {
    const NativeSocket s = std::exchange(s_, kNoSocket);
    return s == kNoSocket || ::closesocket(s) == 0;
  }

 private:
  NativeSocket s_ = kNoSocket;
};
#else
using NativeSocket = int;
inline constexpr NativeSocket kNoSocket = -1;
using UniqueSocket = UniqueFd;
#endif

// Starts the socket library once per process (Winsock's WSAStartup; nothing on POSIX). Every
// function below that makes a socket calls it; false when the library cannot start.
bool StartSockets();

// A new IPv4 TCP socket that child processes do not inherit; non-blocking when asked.
UniqueSocket OpenTcpSocket(bool nonBlocking);
bool SetNonBlocking(NativeSocket s);
// Lets a server bind its port again at once after a restart, and no other program bind it
// meanwhile (SO_REUSEADDR on POSIX; SO_EXCLUSIVEADDRUSE on Windows, where SO_REUSEADDR would
// let another program take the port over).
bool SetServerAddressUse(NativeSocket s);
// Accepts a pending connection as a non-blocking socket that children do not inherit.
UniqueSocket AcceptNonBlocking(NativeSocket listening);
// Two connected stream sockets, for waking a thread that waits in Poll: a socket pair on
// POSIX, a loopback TCP pair on Windows (whose poll takes sockets only).
bool MakeSocketPair(UniqueSocket& a, UniqueSocket& b);

// The error of the last socket call of this thread (errno, WSAGetLastError).
int LastError();
// The call would have had to wait (EAGAIN, WSAEWOULDBLOCK), or was interrupted by a signal.
bool WouldBlock(int error);
bool Interrupted(int error);
// A non-blocking connect has started and goes on (EINPROGRESS, WSAEWOULDBLOCK).
bool ConnectPending(int error);
// The system's text for `error`.
std::string ErrorText(int error);

// send() that never raises SIGPIPE, and recv(); both return the byte count or -1.
long Send(NativeSocket s, const char* data, std::size_t size);
long Receive(NativeSocket s, char* data, std::size_t size);
// poll() over sockets (WSAPoll on Windows); -1 on failure, with LastError().
int Poll(pollfd* fds, std::size_t count, int timeoutMs);
// The pending error of a non-blocking connect (SO_ERROR); -1 when it cannot be read.
int PendingError(NativeSocket s);
// Ends sending, or both directions, keeping the socket open.
void ShutdownSend(NativeSocket s);
void ShutdownBoth(NativeSocket s);

}  // namespace vw::net
