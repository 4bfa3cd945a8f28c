/*
 * Runs a scripted TCP server on loopback for tests, serving one connection at a time on a
 * background thread. The constructor opens the listening socket and a wake socket pair, then
 * starts Run, which accepts clients and hands each to Serve with the reply chosen by its arrival
 * order. Serve records what the client sent under the mutex so requests() can read it from another
 * thread. The destructor writes one byte to the wake pair, which ends every poll in Run and Serve,
 * and then joins the thread.
 */
#include "fake_server.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace vw::testing {

FakeServer::FakeServer(std::vector<FakeReply> replies) : replies_(std::move(replies)) {
  listen_ = net::OpenTcpSocket(false);
  // The zeroed address leaves the port at 0, so the system picks a free one and getsockname reads
  // it back into port_.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (!listen_ || ::bind(listen_.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listen_.get(), 16) != 0 ||
      ::getsockname(listen_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      !net::MakeSocketPair(wakeRead_, wakeWrite_))
    throw std::runtime_error("fake server cannot listen");
  port_ = ntohs(address.sin_port);
  // The thread starts last, because Run reads listen_ and the wake sockets.
  thread_ = std::thread([this] { Run(); });
}

FakeServer::~FakeServer() {
  const char wake = 'x';
  net::Send(wakeWrite_.get(), &wake, 1);
  thread_.join();
}

std::vector<std::string> FakeServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void FakeServer::Run() {
  for (;;) {
    pollfd fds[2] = {{listen_.get(), POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
    if (net::Poll(fds, 2, -1) < 0) continue;
    // The stop signal is checked before accepting, so a pending client is dropped once the server
    // is stopping.
    if (fds[1].revents & POLLIN) return;
    net::UniqueSocket client = net::AcceptNonBlocking(listen_.get());
    if (!client) continue;
    const int index = connections_++;
    // The index is clamped to the last reply: with two replies, the third and later connections
    // get replies_[1].
    Serve(client.get(), replies_[std::min<std::size_t>(index, replies_.size() - 1)]);
  }
}

void FakeServer::Serve(net::NativeSocket client, const FakeReply& reply) {
  // Waits for the client or the stop signal; true when the client's side is ready.
  auto wait = [&](int timeoutMs, short events) {
    pollfd fds[2] = {{client, events, 0}, {wakeRead_.get(), POLLIN, 0}};
    if (net::Poll(fds, 2, timeoutMs) <= 0 || (fds[1].revents & POLLIN)) return false;
    return fds[0].revents != 0;
  };
  std::string request;
  char chunk[4096];
  // Reading stops after three newlines, after 5 s without data, at end of stream or on stop;
  // whatever arrived is recorded even if incomplete.
  while (std::count(request.begin(), request.end(), '\n') < 3 && wait(5000, POLLIN)) {
    const long n = net::Receive(client, chunk, sizeof chunk);
    if (n < 0 && net::WouldBlock(net::LastError())) continue;
    if (n <= 0) break;
    request.append(chunk, static_cast<std::size_t>(n));
  }
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  auto sendAll = [&](const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
      if (!wait(5000, POLLOUT)) return false;
      const long n = net::Send(client, bytes.data() + sent, bytes.size() - sent);
      if (n < 0) {
        const int error = net::LastError();
        if (net::WouldBlock(error) || net::Interrupted(error)) continue;
      }
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  };
  if (!sendAll(reply.bytes)) return;
  if (!reply.trickle.empty()) {
    const auto end = std::chrono::steady_clock::now() + reply.trickleFor;
    for (std::size_t i = 0; std::chrono::steady_clock::now() < end; ++i) {
      // The index wraps around the trickle text, so "ab" is sent as a, b, a, b until trickleFor
      // runs out.
      if (!sendAll(reply.trickle.substr(i % reply.trickle.size(), 1))) return;
      // The client going away or the stop signal ends the trickle early.
      pollfd fds[2] = {{client, POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
      if (net::Poll(fds, 2, static_cast<int>(reply.trickleEvery.count())) > 0) {
        if (fds[1].revents & POLLIN) return;
        char sink[256];
        if (net::Receive(client, sink, sizeof sink) <= 0) return;
      }
    }
    return;
  }
  if (!reply.endlessFiller.empty())
    while (sendAll(reply.endlessFiller)) {
    }
  if (reply.holdOpen.count() > 0 && wait(static_cast<int>(reply.holdOpen.count()), POLLIN)) {
    // The client closed or sent more; either way this exchange is over.
  }
}

}  // namespace vw::testing
