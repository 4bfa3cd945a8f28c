#include "update/tcp_line_client.h"

#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "update/update_error.h"

namespace vw {
namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::int64_t>(0, left.count()));
}

// Polls one descriptor for `events` until the deadline; false on time-out.
bool PollUntil(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    pollfd p{fd, events, 0};
    int ready = ::poll(&p, 1, MillisecondsLeft(deadline));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) throw UpdateError(std::string("Socket error: ") + std::strerror(errno));
  }
}

UniqueFd ConnectOne(const addrinfo& address, Clock::time_point deadline) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!fd.valid()) return {};
  if (::connect(fd.get(), address.ai_addr, address.ai_addrlen) == 0) return fd;
  if (errno != EINPROGRESS) return {};
  try {
    if (!PollUntil(fd.get(), POLLOUT, deadline)) return {};
  } catch (const UpdateError&) {
    return {};
  }
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) return {};
  return fd;
}

}  // namespace

bool TcpLineClient::Connect(const std::string& host, std::uint16_t port) {
  Disconnect();
  if (host.empty()) return false;
  const auto deadline = Clock::now() + connectTimeout;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || found == nullptr)
    return false;
  for (addrinfo* a = found; a != nullptr && !fd_.valid(); a = a->ai_next) {
    if (Clock::now() >= deadline) break;
    fd_ = ConnectOne(*a, deadline);
  }
  ::freeaddrinfo(found);
  return fd_.valid();
}

void TcpLineClient::Adopt(UniqueFd connected) {
  Disconnect();
  fd_ = std::move(connected);
}

bool TcpLineClient::Disconnect() {
  buffer_.clear();
  buffer_.shrink_to_fit();
  return fd_.close();
}

void TcpLineClient::WriteLine(const std::string& text) {
  if (!fd_.valid()) throw UpdateError("Not connected.");
  const std::string line = text + "\r\n";
  std::size_t sent = 0;
  while (sent < line.size()) {
    ssize_t n = ::send(fd_.get(), line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (!PollUntil(fd_.get(), POLLOUT, Clock::now() + readTimeout))
        throw UpdateError("Write timed out.");
    } else {
      throw UpdateError(std::string("Socket error: ") + std::strerror(errno));
    }
  }
}

bool TcpLineClient::WaitReadable() {
  if (!fd_.valid()) throw UpdateError("Not connected.");
  return PollUntil(fd_.get(), POLLIN, Clock::now() + readTimeout);
}

void TcpLineClient::ReceiveSome(std::size_t most) {
  const std::size_t old = buffer_.size();
  buffer_.resize(old + most);
  for (;;) {
    ssize_t n = ::recv(fd_.get(), buffer_.data() + old, most, 0);
    if (n > 0) {
      buffer_.resize(old + static_cast<std::size_t>(n));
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
    if (!WaitReadable()) return {};
    ReceiveSome(kChunkSize);
  }
}

void TcpLineClient::ReadBytes(std::int64_t count,
                              const std::function<void(const char*, std::size_t)>& sink) {
  std::int64_t remaining = std::max<std::int64_t>(0, count);
  while (remaining > 0 && !buffer_.empty()) {
    const std::size_t n = static_cast<std::size_t>(
        std::min<std::int64_t>({remaining, static_cast<std::int64_t>(buffer_.size()),
                                static_cast<std::int64_t>(kChunkSize)}));
    sink(buffer_.data(), n);
    buffer_.erase(0, n);
    remaining -= static_cast<std::int64_t>(n);
  }
  std::vector<char> chunk(kChunkSize);
  while (remaining > 0) {
    if (!WaitReadable()) throw UpdateError("Read timed out.");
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
  }
}

}  // namespace vw
