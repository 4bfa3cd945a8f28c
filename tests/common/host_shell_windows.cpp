/*
 * Reaches the host system from a Windows build by looking up wine's exported functions at run
 * time. On Windows without wine the lookups find nothing, so HostPath gives "" and UnderWine gives
 * false.
 */
#include <windows.h>

#include "common/host_shell.h"
#include "util/windows_path.h"

namespace vw::testing {

std::string HostPath(const std::string& path) {
  using UnixName = char*(CDECL*)(const wchar_t*);
  const auto unixName = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!unixName) return {};
  char* name = unixName(WideFromUtf8(path).c_str());
  if (!name) return {};
  // The name is copied before its buffer is released with HeapFree.
  std::string host = name;
  ::HeapFree(::GetProcessHeap(), 0, name);
  return host;
}

bool UnderWine() {
  return ::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
}

bool RunHostShell(const std::string& script) {
  // Wine starts a host program by its path and splits the command line as the C runtime
  // does: the script goes in double quotes, its own quotes and backslashes escaped.
  std::string line = "/bin/sh -c \"";
  for (const char c : script) {
    // For example, the script echo "a\b" becomes /bin/sh -c "echo \"a\\b\"".
    if (c == '"' || c == '\\') line += '\\';
    line += c;
  }
  line += '"';
  std::wstring command = WideFromUtf8(line);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
    return false;
  // The shell gets up to 30 seconds. A wait that runs out counts as a failure and leaves status at
  // 1.
  const bool ended = ::WaitForSingleObject(process.hProcess, 30000) == WAIT_OBJECT_0;
  DWORD status = 1;
  if (ended) ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  return ended && status == 0;
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace vw::testing
