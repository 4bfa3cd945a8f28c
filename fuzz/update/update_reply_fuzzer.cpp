// Feeds arbitrary server replies to every exchange of the update client through a socket
// pair, and as a signature file to the minisign check: the client must end each one with a
// result or an UpdateError, never a crash.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "update/minisign_verify.h"
#include "update/update_client.h"
#include "update/update_error.h"
#include "update/wire_text.h"
#include "util/unique_fd.h"

namespace {

const std::string& DownloadFolder() {
  static const std::string folder = [] {
    std::string pattern = std::filesystem::temp_directory_path().string() + "/vwfuzz-XXXXXX";
    return std::string(mkdtemp(pattern.data()) ? pattern : "/nonexistent");
  }();
  return folder;
}

// A small installer to check signatures against, and a publisher key whose id a signature
// must name before its bytes are looked at.
const std::string& SignedFile() {
  static const std::string path = [] {
    const std::string file = DownloadFolder() + "/signed.run";
    if (FILE* out = std::fopen(file.c_str(), "wb")) {
      std::fputs("#!/bin/sh\necho installer\n", out);
      std::fclose(out);
    }
    return file;
  }();
  return path;
}

const vw::MinisignPublicKey& PublisherKey() {
  static const vw::MinisignPublicKey key = [] {
    vw::MinisignPublicKey k;
    for (std::size_t i = 0; i < k.keyId.size(); ++i) k.keyId[i] = static_cast<unsigned char>(i + 1);
    for (std::size_t i = 0; i < k.key.size(); ++i) k.key[i] = static_cast<unsigned char>(0x40 + i);
    return k;
  }();
  return key;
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
  // Every reader of a reply is run for its own sake: any answer will do, none may crash.
  (void)vw::TrustedCommentBuild(text);
  (void)vw::ParseMinisignPublicKey(text);
  // The reply as the installer's .minisig file.
  (void)vw::VerifyMinisignFile(SignedFile(), text, PublisherKey());

  vw::UpdateClient client([](const std::string&) {});
  client.SetReadTimeout(std::chrono::milliseconds(10));
  for (int exchange = 0; exchange < 5; ++exchange) {
    vw::UniqueFd connection = ReplyConnection(data, size);
    if (!connection.valid()) return 0;
    client.AdoptConnection(std::move(connection));
    try {
      std::int32_t number = 0;
      std::vector<std::string> list;
      std::string local;
      switch (exchange) {
        case 0:
          (void)client.RetrieveBuild("setup.run", number, false);
          break;
        case 1:
          (void)client.RetrieveDate("setup.run", number, true);
          break;
        case 2:
          (void)client.RetrieveList("*;", list, ";", false);
          break;
        case 3:
          (void)client.DownloadFile("setup.run", DownloadFolder(), local, false, true, 0);
          break;
        case 4:  // the signature: silent, with its own small cap
          (void)client.DownloadFile("setup.run.minisig", DownloadFolder(), local, true, true, 0,
                                    1 << 16);
          break;
      }
    } catch (const vw::UpdateError&) {
      // A transport error is a proper end of an exchange.
    }
  }
  return 0;
}
