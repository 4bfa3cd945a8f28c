#include <windows.h>

#include "cli/open_command.h"
#include "util/windows_path.h"

namespace vw::cli {
namespace {

// One argument as the C runtime splits a command line: in double quotes, with the
// backslashes before a quote (and before the closing one) doubled.
std::wstring Quoted(const std::wstring& argument) {
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out.push_back(c);
  }
  out.append(backslashes * 2, L'\\');
  return out + L"\"";
}

}  // namespace

bool RunOpenCommand(const std::string& command, const std::string& path) {
  std::wstring line = Quoted(WideFromUtf8(command)) + L" " + Quoted(WideFromUtf8(path));
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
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
