/*
 * Starts the program, which posix_spawnp looks up on PATH, with the path as its only argument and
 * this process's environment, then waits for it to end.
 */
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <vector>

#include "cli/open_command.h"

extern char** environ;

namespace vw::cli {

bool RunOpenCommand(const std::string& command, const std::string& path) {
  std::vector<std::string> argv{command, path};
  std::vector<char*> args{argv[0].data(), argv[1].data(), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
  int status = 0;
  // Waiting is retried when a signal interrupts it; any other failure counts as not succeeded.
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vw::cli
