#pragma once
// Shared bits of the archive and after-backup tests: file times, and running the archive
// tools nobody here wrote (the host's zip, unzip and zipinfo; under wine through the host's
// shell, on the host's paths of the files).

#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <array>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#ifndef _WIN32
#include "common/as_nobody.h"
#endif
#include "common/file_tools.h"
#include "common/host_shell.h"
#include "common/log_lines.h"
#include "common/temp_dir.h"

namespace vw::testing {

struct CommandResult {
  int status = -1;
  std::string output;
};

#ifdef _WIN32
// The host's shell runs the command; its output and then its status go to files, since wine
// reports a host program ended before it has done its work.
inline CommandResult RunCommand(const std::string& command) {
  CommandResult result;
  TempDir scratch;
  const std::string host = HostPath(scratch.path());
  if (host.empty()) return result;
  RunHostShell("(" + command + ") > " + ShellQuoted(host + "/output") + " 2>&1; echo $? > " +
               ShellQuoted(host + "/status.part") + " && mv " + ShellQuoted(host + "/status.part") +
               " " + ShellQuoted(host + "/status"));
  for (int waited = 0; waited < 6000 && !Exists(scratch / "status"); ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!Exists(scratch / "status")) return result;
  result.status = std::stoi("0" + ReadFile(scratch / "status"));
  result.output = ReadFile(scratch / "output");
  return result;
}

// A path for the host's shell, quoted.
inline std::string Quoted(const std::string& path) {
  return ShellQuoted(HostPath(path));
}

// Any other word (an archive member's name), quoted.
inline std::string QuotedWord(const std::string& word) {
  return ShellQuoted(word);
}
#else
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

inline std::string QuotedWord(const std::string& word) {
  return Quoted(word);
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
#endif

// In a child process: compares, and prints both texts when they differ.
inline bool SameText(const std::string& actual, const std::string& expected) {
  if (actual == expected) return true;
  std::fprintf(stderr, "actual:   %s\nexpected: %s\n", actual.c_str(), expected.c_str());
  return false;
}

}  // namespace vw::testing
