/*
 * Tests the single-instance lock on POSIX. The lock file lives in XDG_RUNTIME_DIR, or else in a
 * private per-user folder under TMPDIR. A second holder, whether in a child or in the same
 * process, is turned away, and onExists is raised once per check. The name is free again once the
 * holder is killed. The fallback folder is forced back to mode 0700 and refused when it is a
 * symbolic link. Checks that need a separate process run in a forked child.
 */
#include "desktop/process_limit.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "common/scoped_env.h"
#include "common/temp_dir.h"

namespace vw {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

// Runs the check in a child process; its exit status says whether it found another copy.
bool ChildFindsAnotherCopy(const std::string& instance) {
  pid_t child = fork();
  if (child == 0) {
    SingleInstanceLock limit(instance);
    // `_exit` keeps the child from running the test's destructors and gtest's end-of-run work.
    _exit(limit.HeldByAnother() ? 1 : 0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  // A child that crashed, or that found no other copy, gives false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

class ProcessLimitTest : public ::testing::Test {
 protected:
  TempDir tmp;
  // Each test gets its own runtime folder, so lock files from different tests never meet.
  ScopedEnv runtime{"XDG_RUNTIME_DIR", tmp.path().c_str()};
};

TEST_F(ProcessLimitTest, TheFirstCopyRunsAndASecondOneIsTurnedAway) {
  SingleInstanceLock first("VaultwickInstance");
  int raised = 0;
  first.onExists = [&](SingleInstanceLock&) { ++raised; };
  EXPECT_FALSE(first.HeldByAnother());
  EXPECT_FALSE(first.Exists());
  EXPECT_EQ(raised, 0);
  EXPECT_TRUE(std::filesystem::exists(tmp / "VaultwickInstance.lock"));

  EXPECT_TRUE(ChildFindsAnotherCopy("VaultwickInstance"));
  EXPECT_FALSE(ChildFindsAnotherCopy("OtherInstance"));

  // Within one process too, and the event is raised once per check.
  SingleInstanceLock second("VaultwickInstance");
  SingleInstanceLock* sender = nullptr;
  second.onExists = [&](SingleInstanceLock& s) {
    sender = &s;
    ++raised;
  };
  EXPECT_TRUE(second.HeldByAnother());
  EXPECT_TRUE(second.Exists());
  EXPECT_EQ(second.Failure(), "");  // held, not failed
  EXPECT_EQ(raised, 1);
  EXPECT_EQ(sender, &second);
}

TEST_F(ProcessLimitTest, AStartAfterACrashSucceeds) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    SingleInstanceLock limit("VaultwickInstance");
    // The child reports through the pipe once it holds the lock, so the parent checks only after
    // that.
    char ok = limit.HeldByAnother() ? 'n' : 'y';
    (void)!write(ready[1], &ok, 1);
    alarm(60);  // never outlives a failed test for long
    pause();    // killed below
    _exit(0);
  }
  // Closing the parent's write end lets read return 0 instead of blocking if the child dies before
  // writing.
  close(ready[1]);
  char ok = 0;
  ASSERT_EQ(read(ready[0], &ok, 1), 1);
  close(ready[0]);
  ASSERT_EQ(ok, 'y');

  SingleInstanceLock blocked("VaultwickInstance");
  EXPECT_TRUE(blocked.HeldByAnother());

  kill(holder, SIGKILL);  // a crash: no destructor runs
  int status = 0;
  // Reaping the killed child makes sure its lock is gone before the next copy asks.
  waitpid(holder, &status, 0);
  SingleInstanceLock next("VaultwickInstance");
  EXPECT_FALSE(next.HeldByAnother());
}

TEST_F(ProcessLimitTest, FallbackFolderIsPrivateAndOurs) {
  ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
  ScopedEnv tmpdir("TMPDIR", tmp.path().c_str());
  // The fallback folder's name ends in the effective user id, so each user gets a folder of their
  // own.
  const std::string folder = tmp / ("vaultwick-" + std::to_string(geteuid()));

  EXPECT_EQ(SingleInstanceLock::LockFolder(), folder);
  struct stat st {};
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A folder of ours left open to others is closed again.
  ASSERT_EQ(chmod(folder.c_str(), 0777), 0);
  EXPECT_EQ(SingleInstanceLock::LockFolder(), folder);
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  SingleInstanceLock limit("VaultwickInstance");
  EXPECT_FALSE(limit.HeldByAnother());
  EXPECT_TRUE(std::filesystem::exists(folder + "/VaultwickInstance.lock"));
}

TEST_F(ProcessLimitTest, ALinkInPlaceOfTheFallbackFolderIsRefused) {
  ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
  ScopedEnv tmpdir("TMPDIR", tmp.path().c_str());
  const std::string elsewhere = tmp.MakeDir("elsewhere");
  // The link's target is private too, so only the link itself can cause the refusal.
  chmod(elsewhere.c_str(), 0700);
  ASSERT_EQ(symlink(elsewhere.c_str(), (tmp / ("vaultwick-" + std::to_string(geteuid()))).c_str()),
            0);

  EXPECT_EQ(SingleInstanceLock::LockFolder(), "");
  SingleInstanceLock limit("VaultwickInstance");
  EXPECT_TRUE(limit.HeldByAnother());  // no safe lock at all counts as another copy
  EXPECT_EQ(limit.Failure(), "no private folder for the lock");
  // Nothing may be created through the link in the folder it points to.
  EXPECT_FALSE(std::filesystem::exists(elsewhere + "/VaultwickInstance.lock"));
}

}  // namespace
}  // namespace vw
