#pragma once
// The reference update server: serves the files of one folder by the update line protocol,
// one request per connection, each connection on its own thread up to a fixed number.
//
// Requests: header line, command word, argument. Replies: "HDR" for another header, "UCM"
// for an unknown command, "FNF" for a name that is missing or leaves the folder, "ERR" for
// a server-side failure, else "YES" and the data:
//   GETBUILD NAME  the number in NAME.build beside the file
//   GETDATE NAME   the file's modification day as a whole day number (local time)
//   GETLIST MASK   the count, the matching file names, and an empty line
//   GETFILE NAME   the size line and the file's bytes
// Only regular files are served: a FIFO or device in the folder is "FNF" (or "ERR" as a
// build file), never waited for.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "update/socket_shim.h"
#include "util/result.h"

namespace vw::update_server {

struct ServerOptions {
  std::string root;
  std::string header = "VaultwickUpdate";
  std::string bindAddress = "127.0.0.1";
  std::uint16_t port = 4995;  // 0 picks a free port
  std::size_t maxConnections = 32;
  std::size_t maxLineLength = 4096;
  std::chrono::milliseconds idleTimeout{30000};
  // A client that takes fewer than `minimumRateBytes` of a file within any `rateWindow` is
  // dropped, so slow readers cannot hold every connection.
  std::int64_t minimumRateBytes = 1024;
  std::chrono::milliseconds rateWindow{30000};
};

class UpdateServer {
 public:
  explicit UpdateServer(ServerOptions options);
  ~UpdateServer();
  UpdateServer(const UpdateServer&) = delete;
  UpdateServer& operator=(const UpdateServer&) = delete;

  // Binds, listens and starts accepting; fails with the reason it cannot.
  Status Start();
  // Stops accepting, ends every open connection and waits for their threads.
  void Stop();
  std::uint16_t Port() const { return port_; }
  std::size_t ActiveConnections() const { return active_.load(); }

 private:
  struct Worker {
    std::thread thread;
    net::UniqueSocket socket;
    std::atomic<bool> done{false};
  };

  void AcceptLoop();
  void Serve(Worker& worker);
  void ReapFinished(bool all);

  ServerOptions options_;
  std::string root_;  // canonical
  net::UniqueSocket listen_;
  // A byte written to wakeSend_ ends the accept loop's wait on wakeReceive_.
  net::UniqueSocket wakeSend_;
  net::UniqueSocket wakeReceive_;
  std::uint16_t port_ = 0;
  std::thread acceptor_;
  std::mutex workersMutex_;
  std::list<std::unique_ptr<Worker>> workers_;
  std::atomic<std::size_t> active_{0};
  std::atomic<bool> stopping_{false};
};

}  // namespace vw::update_server
