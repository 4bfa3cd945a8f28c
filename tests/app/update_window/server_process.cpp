#include "server_process.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

extern char** environ;

namespace vw::testing {
namespace {

constexpr int kBannerTimeoutMs = 20000;
constexpr const char* kBannerStart = "Listening on 127.0.0.1:";

// Reads one line from `fd`, giving up after the time-out or at the end of the output.
std::string ReadBanner(int fd) {
  std::string line;
  char c = 0;
  pollfd wait{fd, POLLIN, 0};
  while (::poll(&wait, 1, kBannerTimeoutMs) == 1 && ::read(fd, &c, 1) == 1 && c != '\n')
    line.push_back(c);
  return line;
}

}  // namespace

ServerProcess::ServerProcess(const std::string& root) {
  int out[2];
  if (::pipe(out) != 0) {
    error_ = "pipe failed";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, out[1]);
  std::vector<std::string> argv{VW_UPDATE_SERVER_EXE, "--root", root, "--port", "0"};
  std::vector<char*> args;
  for (std::string& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  const int spawned = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    pid_ = -1;
    ::close(out[0]);
    error_ = "cannot start " + argv[0];
    return;
  }
  const std::string banner = ReadBanner(out[0]);
  ::close(out[0]);
  if (banner.rfind(kBannerStart, 0) != 0) {
    error_ = "unexpected banner: " + banner;
    return;
  }
  port_ = static_cast<std::uint16_t>(std::stoi(banner.substr(banner.rfind(':') + 1)));
}

ServerProcess::~ServerProcess() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  int status = 0;
  ::waitpid(pid_, &status, 0);
}

}  // namespace vw::testing
