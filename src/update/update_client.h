#pragma once
// The client side of the update line protocol: one request of three lines per connection
// (header, command word, argument), a status line, then data lines or a size line and the
// raw bytes of a file. Messages go to the update log through `log` unless an operation runs
// silent. Transport failures after connecting (closed connection, over-long line, time-out
// inside a transfer, an unwritable file) throw UpdateError; the connection is closed and the
// download flag cleared on every path.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "update/tcp_line_client.h"
#include "util/datetime.h"
#include "vaultwick/version.h"

namespace vw {

class UpdateClient {
 public:
  using LogFunction = std::function<void(const std::string& text)>;
  using ProgressFunction = std::function<void(std::int64_t pos, std::int64_t size)>;

  explicit UpdateClient(LogFunction log) : log_(std::move(log)) {}

  // Downloads larger than this are refused unless the caller allows more (the installer's
  // build-time cap).
  static constexpr std::int64_t kMaxDownloadBytes = build::kUpdateMaxInstallerBytes;
  // A file list longer than this ends the exchange with an error.
  static constexpr std::int64_t kMaxListNames = 10000;
  static constexpr std::int64_t kMaxListBytes = 1 << 20;

  // Connection settings. Only the low 16 bits of the port are used.
  std::string host;
  std::int32_t port = 4995;
  std::string header = "VaultwickUpdate";
  // Raised after every write of a download.
  ProgressFunction onDownloadProgress;

  void SetConnectTimeout(std::chrono::milliseconds timeout) { tcp_.connectTimeout = timeout; }
  // The time a whole reply line may take; within a file transfer, the longest silence.
  void SetReadTimeout(std::chrono::milliseconds timeout) { tcp_.readTimeout = timeout; }
  // A file transfer fails when fewer than `bytes` arrive within any `window`.
  void SetMinimumRate(std::int64_t bytes, std::chrono::milliseconds window) {
    tcp_.minimumTransferBytes = bytes;
    tcp_.rateWindow = window;
  }
  // Every exchange ends at once (UpdateAborted) while `*abort` is true; null for none.
  void SetAbortFlag(const std::atomic<bool>* abort) { tcp_.abort = abort; }
  // No exchange waits past `deadline`; max() for none.
  void SetDeadline(TcpLineClient::Clock::time_point deadline) { tcp_.deadline = deadline; }

  [[nodiscard]] bool OpenConnection(bool silent);
  // Uses an already connected socket for the next exchange, as OpenConnection would.
  void AdoptConnection(net::UniqueSocket connected) { tcp_.Adopt(std::move(connected)); }
  // True when the socket closed cleanly. An exchange has read all it needs by then, so
  // callers may ignore the answer.
  bool Disconnect();
  bool Connected() const { return tcp_.Connected(); }

  // True for "YES", or at once when `noComments`; otherwise logs the status's message.
  bool YesResponse(const std::string& status, bool noComments);

  [[nodiscard]] bool RetrieveBuild(const std::string& filename, std::int32_t& build,
                                   bool noMessages);
  [[nodiscard]] bool RetrieveDate(const std::string& filename, std::int32_t& date, bool noMessage);
  // `fileMask` holds masks each ended by `separator`; `list` ends up with the names from the
  // last mask answered with "YES".
  [[nodiscard]] bool RetrieveList(const std::string& fileMask, std::vector<std::string>& list,
                                  const std::string& separator, bool noMessages);
  // `resultFilename` receives the local path even when the download fails. `newDateForFile`
  // 0 keeps the time the file got on writing. A file announced larger than `maxBytes`, or
  // than the free space in its folder, is refused before a byte of it is written.
  [[nodiscard]] bool DownloadFile(const std::string& filename, const std::string& toPath,
                                  std::string& resultFilename, bool noComments,
                                  bool doNotCombinePaths, DayNumber newDateForFile,
                                  std::int64_t maxBytes = kMaxDownloadBytes);
  bool Downloading() const { return downloading_; }

 private:
  void Log(const std::string& text) const {
    if (log_) log_(text);
  }
  void SendRequest(const std::string& command, const std::string& argument);

  LogFunction log_;
  TcpLineClient tcp_;
  bool downloading_ = false;
};

}  // namespace vw
