/*
 * Starts a program in a forked child whose standard output and error go to the named files, and
 * turns a wait status into the status a shell reports. `_exit(127)` is reached only when `execv`
 * fails, so a program that cannot start shows status 127. A child ended by SIGKILL (9) gives 128 +
 * 9 = 137.
 */
#include "common/child_process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace vw::testing {

pid_t StartWithOutputFiles(std::vector<std::string> argv, const std::string& out,
                           const std::string& err, const std::function<void()>& prepare) {
  const pid_t child = fork();
  if (child != 0) return child;
  if (prepare) prepare();
  const int outFd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int errFd = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  dup2(outFd, 1);
  dup2(errFd, 2);
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  execv(args[0], args.data());
  _exit(127);
}

int ShellStatus(int waitStatus) {
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

}  // namespace vw::testing
