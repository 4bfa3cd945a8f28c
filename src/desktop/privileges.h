#pragma once
// Windows: the privileges a backup reads with. With "SeBackupPrivilege" enabled, a file
// opened with backup semantics can be read whatever its access list says; with
// "SeSecurityPrivilege", its security information too. An account that does not hold them
// cannot enable them. (Linux raises CAP_DAC_READ_SEARCH instead: EnableBackupReadCapability,
// whose Windows form enables "SeBackupPrivilege".)
#ifdef _WIN32

#include <functional>
#include <string>
#include <vector>

namespace vw {

inline constexpr const char* kSecurityPrivilege = "SeSecurityPrivilege";
inline constexpr const char* kBackupPrivilege = "SeBackupPrivilege";

// Enables the named privilege of the process; true when it is enabled afterwards.
bool EnablePrivilege(const std::string& name);

// The start-up's step: enables the security privilege, then the backup privilege, and gives
// the log line of each that could not be enabled, in that order. The program goes on either
// way. `enable` stands for EnablePrivilege in tests.
std::vector<std::string> EnableStartupPrivileges(
    const std::function<bool(const std::string&)>& enable = EnablePrivilege);

}  // namespace vw

#endif  // _WIN32
