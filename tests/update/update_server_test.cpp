// The reference update server, driven by the update client over loopback TCP.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "common/temp_dir.h"
#include "update/download_paths.h"
#include "update/update_client.h"
#include "update/update_error.h"
#include "update_server.h"
#include "util/paths.h"

extern char** environ;

namespace vw {
namespace {

using namespace std::chrono_literals;
using Strings = std::vector<std::string>;
using update_server::ServerOptions;
using update_server::UpdateServer;

class UpdateServerTest : public ::testing::Test {
 protected:
  testing::TempDir dir;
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
    std::filesystem::create_symlink(dir / "outside/secret.txt", dir / "root/link-out.txt");
    std::filesystem::create_symlink("setup.run", dir / "root/link-in.run");
    Start({});
  }

  void Start(ServerOptions options) {
    server.reset();
    options.root = root;
    options.port = 0;
    server = std::make_unique<UpdateServer>(options);
    std::string error;
    ASSERT_TRUE(server->Start(error)) << error;
    client.host = "127.0.0.1";
    client.port = server->Port();
    client.SetConnectTimeout(1000ms);
    client.SetReadTimeout(2000ms);
  }
};

TEST_F(UpdateServerTest, BuildDateAndFile) {
  std::int32_t build = 0;
  EXPECT_TRUE(client.RetrieveBuild("setup.run", build, false));
  EXPECT_EQ(build, 12);

  ASSERT_TRUE(SetFileTimeStamp(root + "/setup.run", 45000.75));
  std::int32_t day = 0;
  EXPECT_TRUE(client.RetrieveDate("setup.run", day, false));
  EXPECT_EQ(day, 45000);

  std::string local;
  EXPECT_TRUE(client.DownloadFile("sub/a.txt", dir / "down", local, false, false, 0));
  EXPECT_EQ(local, dir.path() + "/down/sub/a.txt");
  EXPECT_EQ(testing::ReadFile(local), "in a folder");
  EXPECT_TRUE(client.DownloadFile("link-in.run", dir / "down", local, false, false, 0));
  EXPECT_EQ(testing::ReadFile(local), "installer bytes");
}

TEST_F(UpdateServerTest, ListsMatchingNamesAndAnswersAnEmptyListAtOnce) {
  Strings list;
  EXPECT_TRUE(client.RetrieveList("*.TXT;", list, ";", true));
  EXPECT_EQ(list, Strings{"notes.txt"});  // the link out of the folder is not listed
  EXPECT_TRUE(client.RetrieveList("sub/*.txt;", list, ";", true));
  EXPECT_EQ(list, Strings{"a.txt"});
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(client.RetrieveList("*.none;", list, ";", false));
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
    EXPECT_FALSE(client.DownloadFile(name, dir / "down", local, false, true, 0)) << name;
    EXPECT_EQ(
        log, (Strings{"File was not found on server", "Failed to download " + FileNamePart(local)}))
        << name;
    std::int32_t build = 0;
    EXPECT_FALSE(client.RetrieveBuild(name, build, false)) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(dir / "down"));
}

TEST_F(UpdateServerTest, BuildWithoutItsBuildFileIsAServerError) {
  std::int32_t build = 0;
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
  EXPECT_EQ(raw.ReadLine(), "UCM");
}

TEST_F(UpdateServerTest, BoundsOnLinesConnectionsAndIdleTime) {
  ServerOptions options;
  options.maxConnections = 2;
  options.maxLineLength = 100;
  options.idleTimeout = 1000ms;
  Start(options);
  auto waitForActive = [&](std::size_t count) {
    for (int i = 0; i < 500 && server->ActiveConnections() != count; ++i)
      std::this_thread::sleep_for(10ms);
    return server->ActiveConnections();
  };

  // An over-long request line is answered by a close at once, well before the idle time-out.
  TcpLineClient longLine;
  longLine.readTimeout = 500ms;
  ASSERT_TRUE(longLine.Connect("127.0.0.1", server->Port()));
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
  EXPECT_EQ(third.ReadLine(), "ERR");  // busy
  // Silent clients are dropped after the idle time.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(idle1.ReadLine(), UpdateError);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  idle1.Disconnect();
  idle2.Disconnect();
  waitForActive(0);
  EXPECT_EQ(server->ActiveConnections(), 0u);
}

TEST_F(UpdateServerTest, ExecutablePicksAFreePortAndStopsOnSigterm) {
  server.reset();
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> argv{VW_UPDATE_SERVER_EXE, "--root", root, "--port", "0",
                                "--header",           "Custom"};
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  std::string banner;
  char c = 0;
  while (::read(out[0], &c, 1) == 1 && c != '\n') banner.push_back(c);
  ::close(out[0]);
  ASSERT_EQ(banner.rfind("Listening on 127.0.0.1:", 0), 0u) << banner;
  client.port = std::stoi(banner.substr(banner.rfind(':') + 1));
  client.header = "Custom";
  std::int32_t build = 0;
  EXPECT_TRUE(client.RetrieveBuild("setup.run", build, false));
  EXPECT_EQ(build, 12);
  ::kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace vw
