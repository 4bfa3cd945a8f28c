#pragma once
// Shared bits of the archive and after-backup tests: file times, and running the archive
// tools nobody here wrote.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/as_nobody.h"
#include "common/log_lines.h"

namespace vw::testing {

inline void SetMtime(const std::string& path, time_t seconds) {
  struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

struct CommandResult {
  int status = -1;
  std::string output;
};

// Runs a shell command (paths of our own temporary folders only) and returns its output.
inline CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  std::array<char, 4096> buffer{};
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
    result.output.append(buffer.data(), n);
  result.status = pclose(pipe);
  return result;
}

inline std::string Quoted(const std::string& path) {
  return "'" + path + "'";
}

// Runs `check` in a child process; true when it answered true.
inline bool InChild(const std::function<bool()>& check) {
  std::fflush(nullptr);
  pid_t child = fork();
  if (child == 0) _exit(check() ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// In a child process: compares, and prints both texts when they differ.
inline bool SameText(const std::string& actual, const std::string& expected) {
  if (actual == expected) return true;
  std::fprintf(stderr, "actual:   %s\nexpected: %s\n", actual.c_str(), expected.c_str());
  return false;
}

}  // namespace vw::testing
