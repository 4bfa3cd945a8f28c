#pragma once
// Permission bits do not stop root, and the tests run as root in CI: checks that need them run
// in a child process as the unprivileged user "nobody".

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace vw::testing {

// Runs `check` as "nobody" in a child process; true when it answered true. The `openUp`
// folders are made reachable for that user first.
inline bool AsNobody(const std::vector<std::string>& openUp, const std::function<bool()>& check) {
  for (const std::string& folder : openUp) chmod(folder.c_str(), 0777);
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) {
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    _exit(check() ? 0 : 1);
  }
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace vw::testing
