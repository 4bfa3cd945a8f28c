/*
 * Provides line- and byte-oriented reads and writes over a non-blocking TCP socket. Every wait
 * goes through Wait, which polls in short slices and calls CheckLimits. CheckLimits enforces the
 * abort flag, the overall deadline and, once BeginTransfer has run, a minimum byte count per rate
 * window. ReadLine and ReadBytes share buffer_, so bytes received past a line are handed out first
 * by the next read. Connect or Adopt must come before any read or write, and Disconnect drops the
 * buffer and the transfer state.
 */
#include "update/tcp_line_client.h"

#include <algorithm>
#include <vector>

#include "update/host_resolver.h"
#include "update/update_error.h"

namespace vw {
namespace {

using net::NativeSocket;

using Clock = TcpLineClient::Clock;

// How often a wait looks at the abort flag.
constexpr auto kAbortSlice = std::chrono::milliseconds(20);

// For example, 2.3 ms left gives 3, and a point already passed gives 0; the cap of 2^30 ms keeps
// the value inside int.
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

[[noreturn]] void ThrowSocketError(int error) {
  throw UpdateError("Socket error: " + net::ErrorText(error));
}

}  // namespace

// Abort is checked before the deadline, so an aborted check reports UpdateAborted even when it is
// also late. With a 10 s window and a minimum of 1000 bytes, 800 bytes in a window throw, while
// 1200 bytes start a new window at zero.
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

// The rate check starts now; data received before this call is not counted.
void TcpLineClient::BeginTransfer() {
  transfer_ = true;
  windowStart_ = Clock::now();
  windowBytes_ = 0;
}

void TcpLineClient::Received(std::size_t bytes) {
  windowBytes_ += static_cast<std::int64_t>(bytes);
  CheckLimits();
}

// Returns true when the socket reported anything, errors included, and false once until has
// passed; the deadline, an abort and a slow transfer throw from CheckLimits instead. The wake
// point is cut to 20 ms when an abort flag is set and to the end of the rate window, so a stalled
// transfer is caught even when no data arrives.
bool TcpLineClient::Wait(NativeSocket socket, short events, Clock::time_point until) {
  for (;;) {
    CheckLimits();
    const auto now = Clock::now();
    if (now >= until) return false;
    auto wake = std::min(until, deadline);
    if (abort != nullptr) wake = std::min(wake, now + kAbortSlice);
    if (transfer_) wake = std::min(wake, windowStart_ + rateWindow);
    pollfd p{socket, events, 0};
    const int ready = net::Poll(&p, 1, MillisecondsUntil(wake));
    if (ready > 0) return true;
    // An interrupted poll and a poll that timed out both loop back to the checks.
    if (ready < 0 && !net::Interrupted(net::LastError())) ThrowSocketError(net::LastError());
  }
}

bool TcpLineClient::Connect(const std::string& host, std::uint16_t port) {
  Disconnect();
  if (host.empty()) return false;
  const auto until = After(connectTimeout);
  // Resolution shares the connect timeout and calls CheckLimits while it waits.
  const std::vector<sockaddr_in> addresses =
      ResolveIPv4(host, port, until, [this] { CheckLimits(); });
  for (const sockaddr_in& address : addresses) {
    if (Clock::now() >= until) break;
    net::UniqueSocket fd = net::OpenTcpSocket(true);
    if (!fd.valid()) continue;
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      // A connect that fails at once, never becomes writable, or ends with a pending error moves
      // on to the next address.
      if (!net::ConnectPending(net::LastError()) || !Wait(fd.get(), POLLOUT, until)) continue;
      if (net::PendingError(fd.get()) != 0) continue;
    }
    fd_ = std::move(fd);
    return true;
  }
  return false;
}

void TcpLineClient::Adopt(net::UniqueSocket connected) {
  Disconnect();
  fd_ = std::move(connected);
}

bool TcpLineClient::Disconnect() {
  buffer_.clear();
  // shrink_to_fit gives back the memory held by a long buffered line.
  buffer_.shrink_to_fit();
  transfer_ = false;
  // True when the close succeeded or when nothing was open.
  return fd_.close();
}

void TcpLineClient::WriteLine(const std::string& text) {
  if (!fd_.valid()) throw UpdateError("Not connected.");
  // One readTimeout covers the whole line, however many sends it takes.
  const std::string line = text + "\r\n";
  const auto until = After(readTimeout);
  std::size_t sent = 0;
  while (sent < line.size()) {
    CheckLimits();
    const long n = net::Send(fd_.get(), line.data() + sent, line.size() - sent);
    const int error = n < 0 ? net::LastError() : 0;
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && net::Interrupted(error)) {
      continue;
    } else if (n < 0 && net::WouldBlock(error)) {
      if (!Wait(fd_.get(), POLLOUT, until)) throw UpdateError("Write timed out.");
    } else {
      ThrowSocketError(error);
    }
  }
}

void TcpLineClient::ReceiveSome(std::size_t most) {
  const std::size_t old = buffer_.size();
  // Receives straight into the buffer's tail, then trims the buffer to the bytes that came; after
  // an interrupt the room is restored and the receive retried.
  buffer_.resize(old + most);
  for (;;) {
    const long n = net::Receive(fd_.get(), buffer_.data() + old, most);
    if (n > 0) {
      buffer_.resize(old + static_cast<std::size_t>(n));
      Received(static_cast<std::size_t>(n));
      return;
    }
    buffer_.resize(old);
    if (n == 0) throw UpdateError("Connection closed gracefully.");
    const int error = net::LastError();
    if (net::Interrupted(error)) {
      buffer_.resize(old + most);
      continue;
    }
    if (net::WouldBlock(error)) return;  // spurious wake-up
    ThrowSocketError(error);
  }
}

std::string TcpLineClient::ReadLine() {
  if (!fd_.valid()) throw UpdateError("Not connected.");
  const auto until = After(readTimeout);
  for (;;) {
    // A line already in the buffer is returned without touching the socket.
    const std::size_t lf = buffer_.find('\n');
    if (lf != std::string::npos) {
      std::string line = buffer_.substr(0, lf);
      buffer_.erase(0, lf + 1);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      // The length is checked after the CR is removed; bytes of 128 and above become '?', so
      // callers see ASCII only.
      if (line.size() > kMaxLineLength) throw UpdateError("Maximum line length exceeded.");
      for (char& c : line)
        if (static_cast<unsigned char>(c) >= 128) c = '?';
      return line;
    }
    // One CR may still precede the LF that has not arrived yet.
    if (buffer_.size() > kMaxLineLength + 1) throw UpdateError("Maximum line length exceeded.");
    // A timeout yields an empty string, which looks the same as an empty line.
    if (!Wait(fd_.get(), POLLIN, until)) return {};
    ReceiveSome(kChunkSize);
  }
}

void TcpLineClient::ReadBytes(std::int64_t count,
                              const std::function<void(const char*, std::size_t)>& sink) {
  if (!fd_.valid()) throw UpdateError("Not connected.");
  // A negative count reads nothing. Buffered bytes go to the sink first, in pieces of at most
  // kChunkSize, and count toward the rate window like received bytes.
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
    // The read timeout restarts for each chunk, so it bounds each wait rather than the whole read;
    // the overall deadline still bounds the whole.
    if (!Wait(fd_.get(), POLLIN, After(readTimeout))) throw UpdateError("Read timed out.");
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::int64_t>(remaining, kChunkSize));
    const long n = net::Receive(fd_.get(), chunk.data(), want);
    if (n == 0) throw UpdateError("Connection closed gracefully.");
    if (n < 0) {
      const int error = net::LastError();
      // A wake with nothing to read goes back to Wait.
      if (net::Interrupted(error) || net::WouldBlock(error)) continue;
      ThrowSocketError(error);
    }
    sink(chunk.data(), static_cast<std::size_t>(n));
    remaining -= n;
    Received(static_cast<std::size_t>(n));
  }
}

}  // namespace vw
