#pragma once
// Name look-up for the update client. The C library's resolver cannot be interrupted and
// may wait far longer than the connect time-out, so names are looked up on a helper thread
// that the caller stops waiting for; a numeric address needs no look-up.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "update/socket_shim.h"

namespace vw {

// The IPv4 addresses of `host` with `port` filled in; empty when the name is unknown or no
// answer came before `until`. `checkStop` is called every few milliseconds while waiting and
// may throw to end the wait at once.
std::vector<sockaddr_in> ResolveIPv4(const std::string& host, std::uint16_t port,
                                     std::chrono::steady_clock::time_point until,
                                     const std::function<void()>& checkStop);

}  // namespace vw
