// The reference update server, driven by the update client over loopback TCP.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <thread>

#include "common/child_process.h"
#include "common/file_tools.h"
#include "common/temp_dir.h"
#include "update/download_paths.h"
#include "update/socket_shim.h"
#include "update/update_client.h"
#include "update/update_error.h"
#include "update_server.h"
#include "util/paths.h"

#ifndef _WIN32
extern char** environ;
#endif

namespace vw {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using update_server::ServerOptions;
using update_server::UpdateServer;

class UpdateServerTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
  // Members are destroyed in reverse order, so the planted links go before the temporary folder.
  testing::LinkPlanter links;  // removed before the folder
  std::string root = dir.MakeDir("root");
  Strings log;
  UpdateClient client{[this](const std::string& text) { log.push_back(text); }};
  std::unique_ptr<UpdateServer> server;

  void SetUp() override {
    dir.WriteFile("root/setup.run", "installer bytes");
    dir.WriteFile("root/setup.run.build", "12\n");
    dir.WriteFile("root/notes.txt", "line 1\nline 2\n");
    dir.WriteFile("root/sub/a.txt", "in a folder");
    dir.WriteFile("outside/secret.txt", "not served");
    ASSERT_TRUE(links.Plant(dir / "outside/secret.txt", dir / "root/link-out.txt"));
#ifdef _WIN32
    // Wine plants host links, by whole paths.
    ASSERT_TRUE(links.Plant(dir / "root/setup.run", dir / "root/link-in.run"));
#else
    // The relative target resolves inside root, so this link stays in the served folder.
    std::filesystem::create_symlink("setup.run", dir / "root/link-in.run");
#endif
    Start({});
  }

  void Start(ServerOptions options) {
    // The old server stops before the new one starts; port 0 picks a fresh free port.
    server.reset();
    options.root = root;
    options.port = 0;
    server = std::make_unique<UpdateServer>(options);
    const Status started = server->Start();
    ASSERT_TRUE(started.ok()) << started.error();
    client.host = "127.0.0.1";
    client.port = server->Port();
    // Time-outs are long enough for a real server yet short enough to end a refused exchange
    // quickly.
    client.SetConnectTimeout(1000ms);
    client.SetReadTimeout(2000ms);
  }
};

TEST_F(UpdateServerTest, BuildDateAndFile) {
  std::int32_t build = 0;
  EXPECT_TRUE(client.RetrieveBuild("setup.run", build, false));
  // The build file's 12 followed by a newline reads as 12.
  EXPECT_EQ(build, 12);

  ASSERT_TRUE(SetFileTimeStamp(root + "/setup.run", 45000.75));
  std::int32_t day = 0;
  EXPECT_TRUE(client.RetrieveDate("setup.run", day, false));
  // 45000.75 is returned as day 45000: the fraction is dropped.
  EXPECT_EQ(day, 45000);

  std::string local;
  EXPECT_TRUE(client.DownloadFile("sub/a.txt", dir / "down", local, false, false, 0));
  EXPECT_EQ(local, dir.path() + testing::Native("/down/sub/a.txt"));
  EXPECT_EQ(testing::ReadFile(local), "in a folder");
  // A link to a file inside root is served with that file's bytes.
  EXPECT_TRUE(client.DownloadFile("link-in.run", dir / "down", local, false, false, 0));
  EXPECT_EQ(testing::ReadFile(local), "installer bytes");
}

TEST_F(UpdateServerTest, ListsMatchingNamesAndAnswersAnEmptyListAtOnce) {
  Strings list;
  EXPECT_TRUE(client.RetrieveList("*.TXT;", list, ";", true));
  EXPECT_EQ(list, Strings{"notes.txt"});  // the link out of the folder is not listed
  EXPECT_TRUE(client.RetrieveList("sub/*.txt;", list, ";", true));
  // Names come back without the folder of the mask.
  EXPECT_EQ(list, Strings{"a.txt"});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(client.RetrieveList("*.none;", list, ";", false));
  // Under 1500 ms against a 2000 ms read time-out: the client does not wait for a name line after
  // a count of 0.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);  // no wait for a name line
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(log, (Strings{"File list request sent (*.none).", "List of files received (0)."}));
}

TEST_F(UpdateServerTest, RefusesNamesOutsideItsFolder) {
  const char* names[] = {"../outside/secret.txt",
                         "sub/../../outside/secret.txt",
                         "/etc/passwd",
                         "link-out.txt",
                         "C:\\secret.txt",
                         "missing.run",
                         "sub"};
  for (const char* name : names) {
    log.clear();
    std::string local;
    // Absolute paths, drive paths, .. escapes, a link out, a missing file and a folder all get
    // FNF.
    EXPECT_FALSE(client.DownloadFile(name, dir / "down", local, false, true, 0)) << name;
    EXPECT_EQ(
        log, (Strings{"File was not found on server", "Failed to download " + FileNamePart(local)}))
        << name;
    std::int32_t build = 0;
    EXPECT_FALSE(client.RetrieveBuild(name, build, false)) << name;
  }
  // The download folder is never created: each refusal comes before the client makes it.
  EXPECT_FALSE(std::filesystem::exists(dir / "down"));
}

TEST_F(UpdateServerTest, BuildWithoutItsBuildFileIsAServerError) {
  std::int32_t build = 0;
  // notes.txt has no notes.txt.build, which the server answers with ERR.
  EXPECT_FALSE(client.RetrieveBuild("notes.txt", build, false));
  EXPECT_EQ(log, Strings{"Error occured while checking update"});
}

TEST_F(UpdateServerTest, OtherHeaderAndUnknownCommand) {
  client.header = "OtherProduct";
  std::int32_t build = 0;
  EXPECT_FALSE(client.RetrieveBuild("setup.run", build, false));
  EXPECT_EQ(log, Strings{"Header check failed"});

  TcpLineClient raw;
  ASSERT_TRUE(raw.Connect("127.0.0.1", server->Port()));
  raw.WriteLine("VaultwickUpdate");
  raw.WriteLine("DELETE");
  raw.WriteLine("setup.run");
  // A known header with an unknown command gets UCM.
  EXPECT_EQ(raw.ReadLine(), "UCM");
}

TEST_F(UpdateServerTest, BoundsOnLinesConnectionsAndIdleTime) {
  ServerOptions options;
  options.maxConnections = 2;
  options.maxLineLength = 100;
  options.idleTimeout = 1000ms;
  Start(options);
  // Polls for up to 5 s until the server counts `count` connections.
  auto waitForActive = [&](std::size_t count) {
    for (int i = 0; i < 500 && server->ActiveConnections() != count; ++i)
      std::this_thread::sleep_for(10ms);
    return server->ActiveConnections();
  };

  // An over-long request line is answered by a close at once, well before the idle time-out.
  TcpLineClient longLine;
  longLine.readTimeout = 500ms;
  ASSERT_TRUE(longLine.Connect("127.0.0.1", server->Port()));
  // 200 bytes pass the 100-byte bound, so the server closes at once and the read fails within 500
  // ms, well before the 1000 ms idle time-out.
  longLine.WriteLine(std::string(200, 'h'));
  EXPECT_THROW(longLine.ReadLine(), UpdateError);  // closed without a reply
  longLine.Disconnect();
  ASSERT_EQ(waitForActive(0), 0u);

  TcpLineClient idle1, idle2, third;
  third.readTimeout = 500ms;
  ASSERT_TRUE(idle1.Connect("127.0.0.1", server->Port()));
  ASSERT_TRUE(idle2.Connect("127.0.0.1", server->Port()));
  ASSERT_EQ(waitForActive(2), 2u);
  ASSERT_TRUE(third.Connect("127.0.0.1", server->Port()));
  // A third connection beyond maxConnections 2 is answered ERR.
  EXPECT_EQ(third.ReadLine(), "ERR");  // busy
  // Silent clients are dropped after the idle time.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(idle1.ReadLine(), UpdateError);
  // The 1000 ms idle time-out drops idle1 well within 3 s.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  idle1.Disconnect();
  idle2.Disconnect();
  waitForActive(0);
  EXPECT_EQ(server->ActiveConnections(), 0u);
}

#ifndef _WIN32
// Opens `fifo` for writing without waiting: when a reader is stuck in open(), this lets it go.
void ReleaseReaders(const std::string& fifo) {
  // A non-blocking open for writing succeeds only while a reader waits on the FIFO, which lets
  // that reader's open return; without one it fails and nothing happens.
  const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd >= 0) ::close(fd);
}
#endif

// A FIFO in the served folder is no file: it is refused at once and holds no worker, so the
// server still stops at once.
TEST_F(UpdateServerTest, ServesRegularFilesOnly) {
#ifdef _WIN32
  GTEST_SKIP() << "no FIFOs on Windows";
#else
  // A FIFO as the file itself, and a regular file whose build file is a FIFO.
  ASSERT_EQ(::mkfifo((root + "/pipe.run").c_str(), 0644), 0);
  dir.WriteFile("root/fifo-build.run", "installer");
  ASSERT_EQ(::mkfifo((root + "/fifo-build.run.build").c_str(), 0644), 0);
  const auto start = std::chrono::steady_clock::now();
  std::string local;
  EXPECT_FALSE(client.DownloadFile("pipe.run", dir / "down", local, false, true, 0));
  std::int32_t build = 0;
  EXPECT_FALSE(client.RetrieveBuild("fifo-build.run", build, false));
  // The FIFO download is answered FNF and the FIFO build file ERR.
  EXPECT_EQ(log, (Strings{"File was not found on server", "Failed to download pipe.run",
                          "Error occured while checking update"}));
  // Should a worker be stuck opening a FIFO, this frees it after 2 s so the test ends.
  std::thread rescue([&] {
    std::this_thread::sleep_for(2s);
    ReleaseReaders(root + "/pipe.run");
    ReleaseReaders(root + "/fifo-build.run.build");
  });
  server.reset();
  // The rescue only acts after 2 s, so a stop under 1 s shows no worker was stuck opening a FIFO.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  rescue.join();
#endif
}

// A client that takes a file at a trickle (200 bytes a second) is dropped once a window
// passes with less than the minimum rate, instead of holding its connection for hours.
TEST_F(UpdateServerTest, SlowReadersAreDropped) {
  ServerOptions options;
  // A 20 s idle time-out rules out that the idle timer drops the client; only the rate of 1024
  // bytes per 300 ms window can.
  options.idleTimeout = 20s;
  options.minimumRateBytes = 1024;
  options.rateWindow = 300ms;
  Start(options);
  dir.WriteFile("root/big.run", std::string(8 << 20, 'b'));
  net::UniqueSocket socket = net::OpenTcpSocket(false);
  ASSERT_TRUE(socket.valid());
  const net::NativeSocket fd = socket.get();
  const int small = 4096;
  ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&small), sizeof small);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(server->Port());
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  const std::string request = "VaultwickUpdate\r\nGETFILE\r\nbig.run\r\n";
  ASSERT_EQ(net::Send(fd, request.data(), request.size()), static_cast<long>(request.size()));
  // Non-blocking so each Receive returns at once even when nothing has arrived.
  ASSERT_TRUE(net::SetNonBlocking(fd));
  for (int i = 0; i < 500 && server->ActiveConnections() == 0; ++i)
    std::this_thread::sleep_for(10ms);
  ASSERT_EQ(server->ActiveConnections(), 1u);
  // The client keeps reading slowly; what the buffers already hold keeps it busy for long
  // after the server has let go of the connection.
  const auto start = std::chrono::steady_clock::now();
  // 10 bytes every 50 ms is 200 bytes a second, far below the minimum rate.
  while (server->ActiveConnections() != 0 && std::chrono::steady_clock::now() - start < 5s) {
    char chunk[10];
    [[maybe_unused]] const long n = net::Receive(fd, chunk, sizeof chunk);
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(server->ActiveConnections(), 0u);
  // Dropped within 2 s, against a client that would keep reading for hours.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

#ifdef _WIN32
// The executable on a free port, its banner read from its output file; the port it names.
TEST_F(UpdateServerTest, ExecutablePicksAFreePortAndStopsOnSigterm) {
  server.reset();
  testing::ProgramRun run;
  run.argv = {VW_UPDATE_SERVER_EXE, "--root", root, "--port", "0", "--header", "Custom"};
  run.outFile = dir / "banner.txt";
  testing::ChildProcess child(run);
  ASSERT_TRUE(child.Started());
  std::string banner;
  // Polls the output file for up to 10 s until a full line appears.
  for (int i = 0; i < 1000 && banner.find('\n') == std::string::npos; ++i) {
    std::this_thread::sleep_for(10ms);
    banner = testing::ReadFile(run.outFile);
  }
  // Cut at the first CR or LF; the port follows the last colon.
  banner = banner.substr(0, banner.find_first_of("\r\n"));
  ASSERT_EQ(banner.rfind("Listening on 127.0.0.1:", 0), 0u) << banner;
  client.port = static_cast<std::uint16_t>(std::stoi(banner.substr(banner.rfind(':') + 1)));
  client.header = "Custom";
  std::int32_t build = 0;
  EXPECT_TRUE(client.RetrieveBuild("setup.run", build, false));
  EXPECT_EQ(build, 12);
  child.Kill();
  GTEST_SKIP() << "no SIGTERM on Windows: the stop on it is POSIX's";
}

TEST_F(UpdateServerTest, ExecutableEndsWithinASecondOfSigterm) {
  GTEST_SKIP() << "no SIGTERM and no FIFOs on Windows";
}
#else
// Starts the server executable with `extra` arguments; returns its process id and sets `port`
// from its banner (0 when none came).
pid_t SpawnServer(const std::string& root, std::vector<std::string> extra, int& port) {
  int out[2];
  // The child's standard output goes into the pipe; the banner is its first line.
  if (::pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  // The child needs only the write end, and the parent closes it too, so a child that ends without
  // a banner gives end of file instead of a blocked read.
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> argv{VW_UPDATE_SERVER_EXE, "--root", root, "--port", "0"};
  argv.insert(argv.end(), extra.begin(), extra.end());
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  pid_t pid = -1;
  // The server inherits this process's environment unchanged; posix_spawn does no PATH search.
  if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string banner;
  char c = 0;
  while (pid > 0 && ::read(out[0], &c, 1) == 1 && c != '\n') banner.push_back(c);
  ::close(out[0]);
  // Port 0 when the banner lacks the expected start.
  port = banner.rfind("Listening on 127.0.0.1:", 0) == 0
             ? std::stoi(banner.substr(banner.rfind(':') + 1))
             : 0;
  return pid;
}

TEST_F(UpdateServerTest, ExecutablePicksAFreePortAndStopsOnSigterm) {
  server.reset();
  int port = 0;
  const pid_t pid = SpawnServer(root, {"--header", "Custom"}, port);
  ASSERT_GT(pid, 0);
  ASSERT_NE(port, 0);
  client.port = port;
  client.header = "Custom";
  std::int32_t build = 0;
  EXPECT_TRUE(client.RetrieveBuild("setup.run", build, false));
  EXPECT_EQ(build, 12);
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// With a request for a FIFO in progress and an idle client connected, SIGTERM still ends the
// server within a second.
TEST_F(UpdateServerTest, ExecutableEndsWithinASecondOfSigterm) {
  server.reset();
  const std::string fifo = root + "/pipe.run";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  int port = 0;
  const pid_t pid = SpawnServer(root, {}, port);
  ASSERT_GT(pid, 0);
  ASSERT_NE(port, 0);
  TcpLineClient asking, idle;
  ASSERT_TRUE(asking.Connect("127.0.0.1", static_cast<std::uint16_t>(port)));
  ASSERT_TRUE(idle.Connect("127.0.0.1", static_cast<std::uint16_t>(port)));
  asking.WriteLine("VaultwickUpdate");
  asking.WriteLine("GETFILE");
  // Asks for the FIFO, whose worker may wait on it, while the second client stays idle.
  asking.WriteLine("pipe.run");
  // Gives the request 300 ms to reach the server before the signal.
  std::this_thread::sleep_for(300ms);

  ::kill(pid, SIGTERM);
  const auto sent = std::chrono::steady_clock::now();
  int status = 0;
  pid_t ended = 0;
  // Polls without blocking for up to 3 s so an overlong stop is measured rather than waited out.
  while (ended == 0 && std::chrono::steady_clock::now() - sent < 3s) {
    ended = ::waitpid(pid, &status, WNOHANG);
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - sent, 1s);
  // A server still running is freed and killed so no process outlives the test; its status then
  // fails the exit check.
  if (ended == 0) {
    ReleaseReaders(fifo);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
#endif

}  // namespace
}  // namespace vw
