#include "update/tcp_line_client.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "update/host_resolver.h"
#include "update/update_error.h"

namespace vw {
namespace {

using Clock = TcpLineClient::Clock;

// How often a wait looks at the abort flag.
constexpr auto kAbortSlice = std::chrono::milliseconds(20);

int MillisecondsUntil(Clock::time_point until) {
  const auto left = until - Clock::now();
  if (left <= Clock::duration::zero()) return 0;
  // Rounded up, so a wait never ends just before its point and spins.
  const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
  return static_cast<int>(std::min<std::int64_t>(ms, 1 << 30));
}

Clock::time_point After(std::chrono::milliseconds span) {
  return Clock::now() + span;
}

}  // namespace

void TcpLineClient::CheckLimits() {
  if (abort != nullptr && abort->load()) throw UpdateAborted();
  const auto now = Clock::now();
  if (now >= deadline) throw UpdateError("Update check timed out.");
  if (transfer_ && now - windowStart_ >= rateWindow) {
    if (windowBytes_ < minimumTransferBytes) throw UpdateError("Transfer too slow.");
    windowStart_ = now;
    windowBytes_ = 0;
  }
}

void TcpLineClient::BeginTransfer() {
  transfer_ = true;
  windowStart_ = Clock::now();
  windowBytes_ = 0;
}

void TcpLineClient::Received(std::size_t bytes) {
  windowBytes_ += static_cast<std::int64_t>(bytes);
  CheckLimits();
}

bool TcpLineClient::Wait(int fd, short events, Clock::time_point until) {
  for (;;) {
    CheckLimits();
    const auto now = Clock::now();
    if (now >= until) return false;
    auto wake = std::min(until, deadline);
    if (abort != nullptr) wake = std::min(wake, now + kAbortSlice);
    if (transfer_) wake = std::min(wake, windowStart_ + rateWindow);
    pollfd p{fd, events, 0};
    const int ready = ::poll(&p, 1, MillisecondsUntil(wake));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR)
      throw UpdateError(std::string("Socket error: ") + std::strerror(errno));
  }
}

bool TcpLineClient::Connect(const std::string& host, std::uint16_t port) {
  Disconnect();
  if (host.empty()) return false;
  const auto until = After(connectTimeout);
  const std::vector<sockaddr_in> addresses =
      ResolveIPv4(host, port, until, [this] { CheckLimits(); });
  for (const sockaddr_in& address : addresses) {
    if (Clock::now() >= until) break;
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!fd.valid()) continue;
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      if (errno != EINPROGRESS || !Wait(fd.get(), POLLOUT, until)) continue;
      int error = 0;
      socklen_t length = sizeof error;
      if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0)
        continue;
    }
    fd_ = std::move(fd);
    return true;
  }
  return false;
}

void TcpLineClient::Adopt(UniqueFd connected) {
  Disconnect();
  fd_ = std::move(connected);
}

bool TcpLineClient::Disconnect() {
  buffer_.clear();
  buffer_.shrink_to_fit();
  transfer_ = false;
  return fd_.close();
}

void TcpLineClient::WriteLine(const std::string& text) {
  if (!fd_.valid()) throw UpdateError("Not connected.");
  const std::string line = text + "\r\n";
  const auto until = After(readTimeout);
  std::size_t sent = 0;
  while (sent < line.size()) {
    CheckLimits();
    ssize_t n = ::send(fd_.get(), line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!Wait(fd_.get(), POLLOUT, until)) throw UpdateError("Write timed out.");
    } else {
      throw UpdateError(std::string("Socket error: ") + std::strerror(errno));
    }
  }
}

void TcpLineClient::ReceiveSome(std::size_t most) {
  const std::size_t old = buffer_.size();
  buffer_.resize(old + most);
  for (;;) {
    ssize_t n = ::recv(fd_.get(), buffer_.data() + old, most, 0);
    if (n > 0) {
      buffer_.resize(old + static_cast<std::size_t>(n));
      Received(static_cast<std::size_t>(n));
      return;
    }
    buffer_.resize(old);
    if (n == 0) throw UpdateError("Connection closed gracefully.");
    if (errno == EINTR) {
      buffer_.resize(old + most);
      continue;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) return;  // spurious wake-up
    throw UpdateError(std::string("Socket error: ") + std::strerror(errno));
  }
}

std::string TcpLineClient::ReadLine() {
  if (!fd_.valid()) throw UpdateError("Not connected.");
  const auto until = After(readTimeout);
  for (;;) {
    const std::size_t lf = buffer_.find('\n');
    if (lf != std::string::npos) {
      std::string line = buffer_.substr(0, lf);
      buffer_.erase(0, lf + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() > kMaxLineLength) throw UpdateError("Maximum line length exceeded.");
      for (char& c : line)
        if (static_cast<unsigned char>(c) >= 128) c = '?';
      return line;
    }
    // One CR may still precede the LF that has not arrived yet.
    if (buffer_.size() > kMaxLineLength + 1) throw UpdateError("Maximum line length exceeded.");
    if (!Wait(fd_.get(), POLLIN, until)) return {};
    ReceiveSome(kChunkSize);
  }
}

void TcpLineClient::ReadBytes(std::int64_t count,
                              const std::function<void(const char*, std::size_t)>& sink) {
  if (!fd_.valid()) throw UpdateError("Not connected.");
  std::int64_t remaining = std::max<std::int64_t>(0, count);
  while (remaining > 0 && !buffer_.empty()) {
    const std::size_t n = static_cast<std::size_t>(
        std::min<std::int64_t>({remaining, static_cast<std::int64_t>(buffer_.size()),
                                static_cast<std::int64_t>(kChunkSize)}));
    sink(buffer_.data(), n);
    buffer_.erase(0, n);
    remaining -= static_cast<std::int64_t>(n);
    Received(n);
  }
  std::vector<char> chunk(kChunkSize);
  while (remaining > 0) {
    if (!Wait(fd_.get(), POLLIN, After(readTimeout))) throw UpdateError("Read timed out.");
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::int64_t>(remaining, kChunkSize));
    ssize_t n = ::recv(fd_.get(), chunk.data(), want, 0);
    if (n == 0) throw UpdateError("Connection closed gracefully.");
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      throw UpdateError(std::string("Socket error: ") + std::strerror(errno));
    }
    sink(chunk.data(), static_cast<std::size_t>(n));
    remaining -= n;
    Received(static_cast<std::size_t>(n));
  }
}

}  // namespace vw
