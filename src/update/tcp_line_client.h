#pragma once
// A blocking IPv4 TCP client with poll() time-outs, reading CR LF text lines and counted
// byte streams. It holds at most one line (plus one receive chunk) in memory.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "util/unique_fd.h"

namespace vw {

class TcpLineClient {
 public:
  static constexpr std::size_t kMaxLineLength = 16384;
  static constexpr std::size_t kChunkSize = 32768;

  std::chrono::milliseconds connectTimeout{15000};
  std::chrono::milliseconds readTimeout{30000};

  bool Connected() const { return fd_.valid(); }
  // Resolves `host` (IPv4 only) and connects within the connect time-out; false on any failure.
  bool Connect(const std::string& host, std::uint16_t port);
  // Takes over a socket that is already connected (a socket pair in the fuzz target).
  void Adopt(UniqueFd connected);
  // Drops unread input and closes; false when the close itself fails.
  bool Disconnect();

  // Sends `text` + CR LF. Throws UpdateError when the peer is gone or stops reading.
  void WriteLine(const std::string& text);
  // Reads up to the next LF, dropping one CR before it; bytes of 128 and above become "?".
  // Returns "" when no data arrives within the read time-out. Throws UpdateError when the
  // peer closes before a whole line arrived or the line exceeds kMaxLineLength bytes.
  std::string ReadLine();
  // Hands exactly `count` bytes to `sink` as they arrive (buffered bytes first, at most
  // kChunkSize per call). Throws UpdateError on a read time-out or an early close.
  void ReadBytes(std::int64_t count, const std::function<void(const char*, std::size_t)>& sink);

 private:
  // Waits for input; false on time-out. Throws on a socket error.
  bool WaitReadable();
  // Appends one receive to buffer_; throws when the peer closed.
  void ReceiveSome(std::size_t most);

  UniqueFd fd_;
  std::string buffer_;  // received, not yet consumed
};

}  // namespace vw
