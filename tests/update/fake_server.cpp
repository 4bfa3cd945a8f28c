#include "fake_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace vw::testing {

FakeServer::FakeServer(std::vector<FakeReply> replies) : replies_(std::move(replies)) {
  listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listenFd_, 16) != 0 ||
      ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(wake_, O_CLOEXEC) != 0)
    throw std::runtime_error("fake server cannot listen");
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Run(); });
}

FakeServer::~FakeServer() {
  const char wake = 'x';
  [[maybe_unused]] ssize_t ignored = ::write(wake_[1], &wake, 1);
  thread_.join();
  for (int fd : {listenFd_, wake_[0], wake_[1]}) ::close(fd);
}

std::vector<std::string> FakeServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void FakeServer::Run() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    if (fds[1].revents & POLLIN) return;
    const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    const int index = connections_++;
    Serve(fd, replies_[std::min<std::size_t>(index, replies_.size() - 1)]);
    ::close(fd);
  }
}

void FakeServer::Serve(int fd, const FakeReply& reply) {
  // Waits for the client or the stop signal; true when the client's side is readable.
  auto wait = [&](int timeoutMs, short events) {
    pollfd fds[2] = {{fd, events, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(fds, 2, timeoutMs) <= 0 || (fds[1].revents & POLLIN)) return false;
    return fds[0].revents != 0;
  };
  std::string request;
  char chunk[4096];
  while (std::count(request.begin(), request.end(), '\n') < 3 && wait(5000, POLLIN)) {
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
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
      const ssize_t n =
          ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      if (n <= 0) return false;
      sent += static_cast<std::size_t>(n);
    }
    return true;
  };
  if (!sendAll(reply.bytes)) return;
  if (!reply.trickle.empty()) {
    const auto end = std::chrono::steady_clock::now() + reply.trickleFor;
    for (std::size_t i = 0; std::chrono::steady_clock::now() < end; ++i) {
      if (!sendAll(reply.trickle.substr(i % reply.trickle.size(), 1))) return;
      // The client going away or the stop signal ends the trickle early.
      pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
      if (::poll(fds, 2, static_cast<int>(reply.trickleEvery.count())) > 0) {
        if (fds[1].revents & POLLIN) return;
        char sink[256];
        if (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) <= 0) return;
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
