/*
 * Tests process priority and privileges on Windows against the system's own state. Lowering the
 * priority goes from normal to below normal but leaves an idle process idle. `EnablePrivilege`'s
 * answer matches what the token reports when read directly. The start-up step asks for the
 * security privilege first, then the backup privilege, and logs one line for each that fails, in
 * that order.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/privileges.h"
#include "desktop/process_priority.h"
#include "desktop/win_text.h"
#include "engine/backup_read_capability.h"

namespace vw {
namespace {

// Whether the process token has the privilege enabled, read from the token directly.
bool TokenHasEnabled(const std::string& name) {
  LUID wanted{};
  if (!LookupPrivilegeValueW(nullptr, win::Wide(name).c_str(), &wanted)) return false;
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  DWORD size = 0;
  // This first call only learns the buffer size the privilege list needs; it fails by design and
  // its result is not checked.
  GetTokenInformation(token, TokenPrivileges, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size);
  bool enabled = false;
  if (size > 0 && GetTokenInformation(token, TokenPrivileges, buffer.data(), size, &size)) {
    const auto* privileges = reinterpret_cast<const TOKEN_PRIVILEGES*>(buffer.data());
    for (DWORD i = 0; i < privileges->PrivilegeCount; ++i) {
      const LUID_AND_ATTRIBUTES& p = privileges->Privileges[i];
      // LUIDs are compared half by half; a privilege missing from the token leaves the answer
      // false.
      if (p.Luid.LowPart == wanted.LowPart && p.Luid.HighPart == wanted.HighPart)
        enabled = (p.Attributes & SE_PRIVILEGE_ENABLED) != 0;
    }
  }
  CloseHandle(token);
  return enabled;
}

TEST(ProcessPriorityWindows, LowersToBelowNormalAndNeverRaises) {
  HANDLE self = GetCurrentProcess();
  ASSERT_TRUE(SetPriorityClass(self, NORMAL_PRIORITY_CLASS));
  LowerProcessPriority(kBelowNormalNice);
  EXPECT_EQ(GetPriorityClass(self), static_cast<DWORD>(BELOW_NORMAL_PRIORITY_CLASS));

  ASSERT_TRUE(SetPriorityClass(self, IDLE_PRIORITY_CLASS));
  LowerProcessPriority(kBelowNormalNice);  // lower already: stays
  EXPECT_EQ(GetPriorityClass(self), static_cast<DWORD>(IDLE_PRIORITY_CLASS));
  // Normal priority is restored so later tests in this process are not slowed.
  SetPriorityClass(self, NORMAL_PRIORITY_CLASS);
}

TEST(PrivilegesWindows, EnablePrivilegeTellsTheTokenState) {
  for (const char* name : {"SeSecurityPrivilege", "SeBackupPrivilege"}) {
    const bool enabled = EnablePrivilege(name);
    // Either answer passes, as long as it matches the token; an account without the right simply
    // gets false.
    EXPECT_EQ(enabled, TokenHasEnabled(name)) << name;
  }
  EXPECT_EQ(EnableBackupReadCapability().ok(), TokenHasEnabled("SeBackupPrivilege"));
  EXPECT_FALSE(EnablePrivilege("SeNoSuchPrivilege"));
}

TEST(PrivilegesWindows, StartUpLogsEachPrivilegeThatFailsInOrder) {
  const struct {
    bool security, backup;
    std::vector<std::string> lines;
  } cases[] = {
      {true, true, {}},
      {false, true, {"- Failed to set security privileges."}},
      {true, false, {"- Failed to set backup privileges."}},
      {false,
       false,
       {"- Failed to set security privileges.", "- Failed to set backup privileges."}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> asked;
    // The fake enabler records each request and answers from the case, so no real privilege is
    // touched.
    const auto lines = EnableStartupPrivileges([&](const std::string& name) {
      asked.push_back(name);
      return name == "SeSecurityPrivilege" ? c.security : c.backup;
    });
    EXPECT_EQ(lines, c.lines);
    EXPECT_EQ(asked, (std::vector<std::string>{"SeSecurityPrivilege", "SeBackupPrivilege"}));
  }
}

}  // namespace
}  // namespace vw
