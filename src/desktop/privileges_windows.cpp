/*
 * Enables named privileges on the process's own token. EnableStartupPrivileges tries the two
 * start-up privileges through a replaceable function and collects a log line for each failure.
 * EnableBackupReadCapability reports the backup privilege as a Status.
 */
#include <windows.h>

#include "desktop/privileges.h"
#include "desktop/win_text.h"
#include "engine/backup_read_capability.h"

namespace vw {

bool EnablePrivilege(const std::string& name) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token))
    return false;
  TOKEN_PRIVILEGES wanted{};
  wanted.PrivilegeCount = 1;
  // One entry, marked enabled; its LUID is filled by the lookup below.
  wanted.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  bool enabled = false;
  if (::LookupPrivilegeValueW(nullptr, win::Wide(name).c_str(), &wanted.Privileges[0].Luid)) {
    // Success with ERROR_NOT_ALL_ASSIGNED means the account does not hold the privilege.
    enabled = ::AdjustTokenPrivileges(token, FALSE, &wanted, 0, nullptr, nullptr) &&
              ::GetLastError() == ERROR_SUCCESS;
  }
  ::CloseHandle(token);
  // The token is closed on both paths before the result is returned.
  return enabled;
}

std::vector<std::string> EnableStartupPrivileges(
    const std::function<bool(const std::string&)>& enable) {
  std::vector<std::string> lines;
  // Security first, then backup; each failure adds its own line, so 0 to 2 lines come back.
  if (!enable(kSecurityPrivilege)) lines.push_back("- Failed to set security privileges.");
  if (!enable(kBackupPrivilege)) lines.push_back("- Failed to set backup privileges.");
  return lines;
}

// The Windows form of the backup read right.
Status EnableBackupReadCapability() {
  // A default Status on success.
  if (EnablePrivilege(kBackupPrivilege)) return {};
  return Error("SeBackupPrivilege could not be enabled");
}

}  // namespace vw
