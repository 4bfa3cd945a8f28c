/*
 * Tests that loading the settings applies the system's side afterwards. start-with-system follows
 * whether the startup entry exists, and the priority is lowered to `kBelowNormalNice` unless
 * prioritydrop=0. The hooks let one test count calls. The other test makes the real change in a
 * child process.
 */
#include "desktop/system_settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "desktop/process_priority.h"
#include "settings/settings_store.h"

namespace vw {
namespace {

using testing::TempDir;

// The settings as the programs load them: the file, then what the system carries.
class SystemSettingsTest : public ::testing::Test {
 protected:
  void WriteIni(const std::string& text) { tmp.WriteFile("Vaultwick.ini", text); }
  Settings Load(const SystemSettingHooks& hooks) {
    Settings s;
    // With no ini file written yet the defaults apply, and the first check shows those lower the
    // priority.
    SettingsStore(tmp.path()).LoadSettings(s);
    ApplySystemSettings(s, hooks);
    return s;
  }

  TempDir tmp;
};

TEST_F(SystemSettingsTest, StartupEntryAndPriorityAreAppliedAfterTheLoad) {
  bool startupEntry = true;
  std::vector<int> niceCalls;
  const SystemSettingHooks hooks{[&] { return startupEntry; },
                                 [&](int nice) { niceCalls.push_back(nice); }};
  EXPECT_TRUE(Load(hooks).startWithSystem);
  EXPECT_EQ(niceCalls, std::vector<int>{kBelowNormalNice});

  niceCalls.clear();
  startupEntry = false;
  WriteIni("[settings]\nprioritydrop=0\n");
  EXPECT_FALSE(Load(hooks).startWithSystem);
  EXPECT_TRUE(niceCalls.empty());
}

// The real priority change, in a child process so this one keeps its priority.
TEST_F(SystemSettingsTest, PrioritydropLowersTheRealPriority) {
  for (bool drop : {true, false}) {
    WriteIni(drop ? "[settings]\n" : "[settings]\nprioritydrop=0\n");
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // errno is cleared because getpriority can lawfully return -1 as a priority.
      errno = 0;
      int before = getpriority(PRIO_PROCESS, 0);
      // No nice hook is passed here, so the load changes the real priority, which this child then
      // measures.
      Load({[] { return false; }, nullptr});
      int after = getpriority(PRIO_PROCESS, 0);
      // Nice values only go up: a child that is already nicer than `kBelowNormalNice` keeps its
      // own value.
      int expected = drop ? std::max(before, kBelowNormalNice) : before;
      _exit(after == expected ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "prioritydrop=" << drop;
  }
}

}  // namespace
}  // namespace vw
