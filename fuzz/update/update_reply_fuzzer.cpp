// Feeds arbitrary server replies to every exchange of the update client through a socket
// pair: the client must end each one with a result or an UpdateError, never a crash.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "update/minisign_verify.h"
#include "util/unique_fd.h"
#include "update/update_client.h"
#include "update/update_error.h"
#include "update/wire_text.h"

namespace {

const std::string& DownloadFolder() {
  static const std::string folder = [] {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/vwfuzz-XXXXXX";
    return std::string(mkdtemp(pattern.data()) ? pattern : "/nonexistent");
  }();
  return folder;
}

// A connected socket whose peer has sent `reply` and closed its side.
vw::UniqueFd ReplyConnection(const std::uint8_t* data, std::size_t size) {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return {};
  vw::UniqueFd client(pair[0]);
  vw::UniqueFd server(pair[1]);
  const int buffer = 1 << 20;
  setsockopt(server.get(), SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
  fcntl(server.get(), F_SETFL, O_NONBLOCK);
  // Whatever does not fit into the socket buffer is left out; the client sees a close.
  [[maybe_unused]] ssize_t sent = send(server.get(), data, size, MSG_NOSIGNAL);
  return client;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  vw::LenientInt64(text);
  std::int64_t build = 0;
  vw::TrustedCommentBuild(text, build);
  vw::MinisignPublicKey key;
  vw::ParseMinisignPublicKey(text, key);

  vw::UpdateClient client([](const std::string&) {});
  client.SetReadTimeout(std::chrono::milliseconds(10));
  for (int exchange = 0; exchange < 4; ++exchange) {
    vw::UniqueFd connection = ReplyConnection(data, size);
    if (!connection.valid()) return 0;
    client.AdoptConnection(std::move(connection));
    try {
      std::int32_t number = 0;
      std::vector<std::string> list;
      std::string local;
      switch (exchange) {
        case 0:
          client.RetrieveBuild("setup.run", number, false);
          break;
        case 1:
          client.RetrieveDate("setup.run", number, true);
          break;
        case 2:
          client.RetrieveList("*;", list, ";", false);
          break;
        case 3:
          client.DownloadFile("setup.run", DownloadFolder(), local, false, true, 0);
          break;
      }
    } catch (const vw::UpdateError&) {
      // A transport error is a proper end of an exchange.
    }
  }
  return 0;
}
