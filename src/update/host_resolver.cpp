/*
 * Resolves a host name to IPv4 socket addresses within a deadline. A numeric address is parsed
 * directly. Otherwise a detached thread runs the blocking getaddrinfo look-up and hands its answer
 * over through a shared PendingLookUp, while the caller waits in slices of at most 20 ms, calling
 * checkStop each time.
 */
#include "update/host_resolver.h"

#ifndef _WIN32
#include <netdb.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace vw {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPollSlice = std::chrono::milliseconds(20);

std::vector<sockaddr_in> LookUp(const std::string& host, std::uint16_t port) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::vector<sockaddr_in> addresses;
  // A failed socket start-up, an unknown name or a look-up error all yield the empty list.
  if (!net::StartSockets()) return addresses;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr)
    return addresses;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    if (a->ai_family != AF_INET || a->ai_addrlen < sizeof(sockaddr_in)) continue;
    sockaddr_in address = *reinterpret_cast<const sockaddr_in*>(a->ai_addr);
    address.sin_port = htons(port);
    addresses.push_back(address);
  }
  ::freeaddrinfo(found);
  return addresses;
}

// Shared by the waiting caller and the look-up thread; whoever leaves last frees it.
struct PendingLookUp {
  std::mutex mutex;
  std::condition_variable answered;
  bool done = false;
  std::vector<sockaddr_in> addresses;
};

}  // namespace

std::vector<sockaddr_in> ResolveIPv4(const std::string& host, std::uint16_t port,
                                     Clock::time_point until,
                                     const std::function<void()>& checkStop) {
  sockaddr_in numeric{};
  numeric.sin_family = AF_INET;
  numeric.sin_port = htons(port);
  if (::inet_pton(AF_INET, host.c_str(), &numeric.sin_addr) == 1) return {numeric};

  // Held by a shared pointer so that a thread still looking up after the caller gave up writes
  // into memory that is still there.
  auto pending = std::make_shared<PendingLookUp>();
  try {
    std::thread([pending, host, port] {
      std::vector<sockaddr_in> addresses = LookUp(host, port);
      std::lock_guard lock(pending->mutex);
      pending->addresses = std::move(addresses);
      pending->done = true;
      pending->answered.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return LookUp(host, port);  // no thread to spare: wait as the C library does
  }
  std::unique_lock lock(pending->mutex);
  while (!pending->done) {
    if (checkStop) checkStop();
    const auto now = Clock::now();
    if (now >= until) return {};
    // Example: with 50 ms left, the waits last 20, 20 and 10 ms, and a spurious wake-up only
    // repeats the loop.
    pending->answered.wait_for(lock, std::min<Clock::duration>(kPollSlice, until - now));
  }
  // The answer is checked before the deadline, so one that arrived in time is taken even at the
  // deadline. A late answer is never read.
  return pending->addresses;
}

}  // namespace vw
