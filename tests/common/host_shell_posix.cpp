/*
 * The Linux side of the host shell: paths are already host paths, and nothing runs under wine.
 */
#include <sys/wait.h>

#include <cstdlib>

#include "common/host_shell.h"

namespace vw::testing {

std::string HostPath(const std::string& path) {
  return path;
}

bool UnderWine() {
  return false;
}

bool RunHostShell(const std::string& script) {
  const int status = std::system(("/bin/sh -c " + ShellQuoted(script)).c_str());
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  // Each single quote closes the quoting, adds an escaped quote and reopens it, so it's becomes
  // 'it'\''s'.
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace vw::testing
