#pragma once
// A blocking IPv4 TCP client with poll() time-outs (BSD sockets or Winsock), reading CR LF text
// lines and counted byte streams. It holds at most one line (plus one receive chunk) in memory.
//
// Every wait is bounded: a line (sent or received) within the read time-out as a whole, a
// counted transfer by the longest silence and a minimum rate, everything by an optional
// overall deadline; and every wait ends within a few milliseconds of an abort request.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "update/socket_shim.h"

namespace vw {

class TcpLineClient {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kMaxLineLength = 16384;
  static constexpr std::size_t kChunkSize = 32768;

  std::chrono::milliseconds connectTimeout{15000};
  // The time a whole line may take to arrive (or to be sent), however it trickles in; within
  // a counted transfer, the longest silence.
  std::chrono::milliseconds readTimeout{30000};
  // Between BeginTransfer and EndTransfer, fewer than `minimumTransferBytes` arriving within
  // any `rateWindow` ends the exchange ("Transfer too slow.").
  std::chrono::milliseconds rateWindow{30000};
  std::int64_t minimumTransferBytes = 1024;
  // Set from any thread to end the exchange at once with UpdateAborted.
  const std::atomic<bool>* abort = nullptr;
  // No wait goes past this point ("Update check timed out."); max() for none.
  Clock::time_point deadline = Clock::time_point::max();

  bool Connected() const { return fd_.valid(); }
  // Resolves `host` (IPv4 only) and connects within the connect time-out; false on any failure.
  // Throws UpdateAborted or the deadline's error, which no retry could cure.
  [[nodiscard]] bool Connect(const std::string& host, std::uint16_t port);
  // Takes over a socket that is already connected (a socket pair in the fuzz target).
  void Adopt(net::UniqueSocket connected);
  // Drops unread input and closes; false when the close itself fails, which loses nothing of
  // a reading client's, so callers may ignore it.
  bool Disconnect();

  // Sends `text` + CR LF. Throws UpdateError when the peer is gone or stops reading.
  void WriteLine(const std::string& text);
  // Reads up to the next LF, dropping one CR before it; bytes of 128 and above become "?".
  // Returns "" when no whole line arrives within the read time-out. Throws UpdateError when
  // the peer closes before a whole line arrived or the line exceeds kMaxLineLength bytes.
  std::string ReadLine();
  // Hands exactly `count` bytes to `sink` as they arrive (buffered bytes first, at most
  // kChunkSize per call). Throws UpdateError on a read time-out or an early close.
  void ReadBytes(std::int64_t count, const std::function<void(const char*, std::size_t)>& sink);

  // Starts and ends the minimum-rate rule for a transfer of many lines or bytes.
  void BeginTransfer();
  void EndTransfer() { transfer_ = false; }

 private:
  // Waits until `fd` is ready for `events`; false when `until` passed first. Throws when
  // aborted, past the deadline, a transfer falls below its rate, or on a socket error.
  bool Wait(net::NativeSocket socket, short events, Clock::time_point until);
  void CheckLimits();
  void Received(std::size_t bytes);
  // Appends one receive to buffer_; throws when the peer closed.
  void ReceiveSome(std::size_t most);

  net::UniqueSocket fd_;
  std::string buffer_;  // received, not yet consumed
  bool transfer_ = false;
  Clock::time_point windowStart_{};
  std::int64_t windowBytes_ = 0;
};

}  // namespace vw
