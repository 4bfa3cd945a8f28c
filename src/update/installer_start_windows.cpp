#include <windows.h>

#include "update/installer_start.h"
#include "util/windows_command_line.h"
#include "util/windows_path.h"

namespace vw {

std::wstring InstallerCommandLine(const std::string& installer) {
  return QuotedArgument(WideFromUtf8(installer)) + L" /S";
}

bool StartInstaller(const std::string& installer, const std::string& folder) {
  const std::wstring program = WideFromUtf8(installer);
  const std::wstring workingFolder = WideFromUtf8(folder);
  std::wstring line = InstallerCommandLine(installer);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  // Out of our job where that is allowed: a job that ends its processes with us would end the
  // installer too.
  for (const DWORD flags : {DWORD{CREATE_BREAKAWAY_FROM_JOB}, DWORD{0}}) {
    if (::CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, flags, nullptr,
                         workingFolder.c_str(), &startup, &process)) {
      ::CloseHandle(process.hThread);
      ::CloseHandle(process.hProcess);
      return true;
    }
  }
  return false;
}

}  // namespace vw
