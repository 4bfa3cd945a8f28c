#pragma once
// A scripted TCP server on loopback for the replies a good update server never sends. Each
// accepted connection reads the request's three lines, sends its reply, optionally keeps
// sending a filler until the client goes, and optionally holds the connection open.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "update/socket_shim.h"

namespace vw::testing {

struct FakeReply {
  FakeReply(std::string reply, std::string filler = {},
            std::chrono::milliseconds openFor = std::chrono::milliseconds(0))
      : bytes(std::move(reply)), endlessFiller(std::move(filler)), holdOpen(openFor) {}
  FakeReply(const char* reply) : FakeReply(std::string(reply)) {}

  // `first`, then `slowBytes` one byte every `every` (again and again) for `lasting` in all.
  static FakeReply Trickle(std::string first, std::string slowBytes,
                           std::chrono::milliseconds every, std::chrono::milliseconds lasting) {
    FakeReply reply(std::move(first));
    reply.trickle = std::move(slowBytes);
    reply.trickleEvery = every;
    reply.trickleFor = lasting;
    return reply;
  }

  std::string bytes;                   // sent once the request has arrived
  std::string endlessFiller;           // then sent again and again until the client goes
  std::chrono::milliseconds holdOpen;  // then kept open this long (or until the client goes)
  std::string trickle;                 // then sent byte by byte, slowly
  std::chrono::milliseconds trickleEvery{0};
  std::chrono::milliseconds trickleFor{0};
};

class FakeServer {
 public:
  // One reply per connection in order; the last one answers every further connection.
  explicit FakeServer(std::vector<FakeReply> replies);
  explicit FakeServer(const std::string& replyBytes)
      : FakeServer(std::vector<FakeReply>{FakeReply(replyBytes)}) {}
  ~FakeServer();
  FakeServer(const FakeServer&) = delete;
  FakeServer& operator=(const FakeServer&) = delete;

  std::uint16_t port() const { return port_; }
  std::vector<std::string> requests() const;  // raw bytes each connection received
  int connections() const { return connections_.load(); }

 private:
  void Run();
  void Serve(net::NativeSocket client, const FakeReply& reply);

  std::vector<FakeReply> replies_;
  net::UniqueSocket listen_;
  net::UniqueSocket wakeRead_, wakeWrite_;  // a byte here stops the server
  std::uint16_t port_ = 0;
  std::atomic<int> connections_{0};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

}  // namespace vw::testing
