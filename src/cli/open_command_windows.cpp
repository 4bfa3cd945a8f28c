/*
 * Builds one command line from the quoted program and path, starts it with CreateProcessW and
 * waits without a time limit. It reports success only when the exit code could be read and is 0;
 * both handles are closed either way.
 */
#include <windows.h>

#include "cli/open_command.h"
#include "util/windows_command_line.h"
#include "util/windows_path.h"

namespace vw::cli {
bool RunOpenCommand(const std::string& command, const std::string& path) {
  std::wstring line =
      QuotedArgument(WideFromUtf8(command)) + L" " + QuotedArgument(WideFromUtf8(path));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // With no application name, the system takes the program from the first word of the line.
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
    return false;
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  const bool known = ::GetExitCodeProcess(process.hProcess, &status) != 0;
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  return known && status == 0;
}

}  // namespace vw::cli
