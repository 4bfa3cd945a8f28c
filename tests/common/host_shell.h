#pragma once
// The host system's shell, for what a test cannot make through the program's own platform:
// under wine, names that differ only in case and links of the host inside the wine drive
// (wine's lookups ignore case and it makes no symbolic links). On Linux the shell is the
// system's own.

#include <string>

namespace vw::testing {

// The host's path of `path` (wine_get_unix_file_name under wine; the path itself on Linux);
// "" when there is none (Windows without wine).
std::string HostPath(const std::string& path);
// True when the program runs under wine.
bool UnderWine();
// Runs `script` with the host's /bin/sh and waits for it; true when it exits with 0.
bool RunHostShell(const std::string& script);
// `text` in single quotes for the shell.
std::string ShellQuoted(const std::string& text);

}  // namespace vw::testing
