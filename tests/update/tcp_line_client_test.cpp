// The line client over loopback against a server made of the same socket calls: what it
// sends and reads, a refused connect, a silent peer and an abort. Runs on Linux and, through
// Winsock, on Windows.
#include "update/tcp_line_client.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include "update/socket_shim.h"
#include "update/update_error.h"

namespace vw {
namespace {

using namespace std::chrono_literals;
using net::NativeSocket;

// Accepts connections on 127.0.0.1 one at a time and hands each to `serve`, with the flag
// that tells it the server is going.
class LoopbackServer {
 public:
  using Serve = std::function<void(NativeSocket, const std::atomic<bool>& stopping)>;
  // Binding port 0 lets the system choose a free loopback port, which getsockname then reads back.
  // Any failure throws before the thread starts. The thread starts last, so `port_` is already set
  // when Run begins.
  explicit LoopbackServer(Serve serve) : serve_(std::move(serve)) {
    listen_ = net::OpenTcpSocket(false);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (!listen_ || ::bind(listen_.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listen_.get(), 4) != 0 ||
        ::getsockname(listen_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
      throw std::runtime_error("cannot listen: " + net::ErrorText(net::LastError()));
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Run(); });
  }
  ~LoopbackServer() {
    // Run checks `stop_` after every poll of at most 20 ms, and `serve_` receives the same flag.
    // The join therefore ends soon after, once any running `serve_` returns.
    stop_ = true;
    thread_.join();
  }
  std::uint16_t port() const { return port_; }

 private:
  void Run() {
    while (!stop_) {
      pollfd p{listen_.get(), POLLIN, 0};
      // A time-out or an error just loops back, so `stop_` is checked again.
      if (net::Poll(&p, 1, 20) <= 0) continue;
      net::UniqueSocket client(::accept(listen_.get(), nullptr, nullptr));
      // Connections are served one after another. The client socket closes when `client` leaves
      // scope, and that is what the client sees as a graceful close.
      if (client) serve_(client.get(), stop_);
    }
  }

  Serve serve_;
  net::UniqueSocket listen_;
  std::uint16_t port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// Reads until `count` LFs have arrived (blocking socket).
std::string ReadLines(NativeSocket s, int count) {
  std::string text;
  char c = 0;
  // Reading one byte at a time consumes nothing past the last LF. On a close or an error it
  // returns whatever text has arrived so far.
  while (count > 0 && net::Receive(s, &c, 1) == 1) {
    text += c;
    if (c == '\n') --count;
  }
  return text;
}

void SendAll(NativeSocket s, const std::string& text) {
  std::size_t sent = 0;
  while (sent < text.size()) {
    const long n = net::Send(s, text.data() + sent, text.size() - sent);
    // An error or a zero-byte send ends the loop silently, leaving the rest unsent.
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

TEST(TcpLineClient, ExchangesLinesAndCountedBytesByAddressAndByName) {
  std::mutex mutex;
  std::vector<std::string> requests;
  LoopbackServer server([&](NativeSocket s, const std::atomic<bool>&) {
    const std::string request = ReadLines(s, 3);
    {
      std::lock_guard lock(mutex);
      requests.push_back(request);
    }
    // The 11 counted bytes, "hello\r\nworl", contain a CRLF that ReadBytes must pass on as data.
    // The line after them ends with a lone LF and holds a byte above 127.
    SendAll(s, "YES\r\n11\r\nhello\r\nworld, then more\xe9\n");
  });
  // Each host makes a new connection, which the server handles in turn, so two requests are
  // recorded.
  for (const char* host : {"127.0.0.1", "localhost"}) {
    TcpLineClient client;
    client.connectTimeout = 5s;
    client.readTimeout = 5s;
    ASSERT_TRUE(client.Connect(host, server.port())) << host;
    EXPECT_TRUE(client.Connected());
    client.WriteLine("VaultwickUpdate");
    client.WriteLine("GETFILE");
    client.WriteLine("VaultwickInstall.exe");
    EXPECT_EQ(client.ReadLine(), "YES");
    EXPECT_EQ(client.ReadLine(), "11");
    std::string bytes;
    client.ReadBytes(11, [&](const char* data, std::size_t n) { bytes.append(data, n); });
    EXPECT_EQ(bytes, "hello\r\nworl");
    EXPECT_EQ(client.ReadLine(), "d, then more?");  // bytes of 128 and above read as "?"
    try {
      client.ReadLine();
      ADD_FAILURE() << "a closed connection must end the read";
    } catch (const UpdateError& e) {
      EXPECT_STREQ(e.what(), "Connection closed gracefully.");
    }
    // Disconnect still succeeds after the peer has already closed.
    EXPECT_TRUE(client.Disconnect());
    EXPECT_FALSE(client.Connected());
  }
  // The lock is taken because the server thread wrote `requests`.
  std::lock_guard lock(mutex);
  EXPECT_EQ(requests,
            std::vector<std::string>(2, "VaultwickUpdate\r\nGETFILE\r\nVaultwickInstall.exe\r\n"));
}

TEST(TcpLineClient, NobodyListeningFailsTheConnect) {
  std::uint16_t port = 0;
  {
    LoopbackServer gone([](NativeSocket, const std::atomic<bool>&) {});
    port = gone.port();
  }
  TcpLineClient client;
  client.connectTimeout = 5s;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(client.Connect("127.0.0.1", port));
  EXPECT_FALSE(client.Connected());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);  // refused, not timed out
  // An empty host name fails the connect as well.
  EXPECT_FALSE(client.Connect("", port));
}

TEST(TcpLineClient, ASilentPeerTimesOutAndAnAbortEndsTheWaitAtOnce) {
  // The connection stays open, with nothing sent, until the server's destructor sets `stopping`.
  LoopbackServer server([](NativeSocket, const std::atomic<bool>& stopping) {
    while (!stopping) std::this_thread::sleep_for(5ms);  // says nothing until the end
  });
  TcpLineClient client;
  client.readTimeout = 200ms;
  ASSERT_TRUE(client.Connect("127.0.0.1", server.port()));
  EXPECT_EQ(client.ReadLine(), "");  // no whole line within the time-out
  try {
    // Unlike ReadLine, which returns "" on a time-out, a counted read throws.
    client.ReadBytes(1, [](const char*, std::size_t) {});
    ADD_FAILURE() << "silence must end a counted read";
  } catch (const UpdateError& e) {
    EXPECT_STREQ(e.what(), "Read timed out.");
  }

  std::atomic<bool> abort{false};
  client.abort = &abort;
  // The long time-out means only the abort flag can end this wait within the 10 s bound checked
  // below.
  client.readTimeout = 30s;
  std::thread stopper([&] {
    std::this_thread::sleep_for(100ms);
    abort = true;
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(client.ReadLine(), UpdateAborted);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  // The join comes before `abort` leaves scope, because the thread writes to it.
  stopper.join();
}

}  // namespace
}  // namespace vw
