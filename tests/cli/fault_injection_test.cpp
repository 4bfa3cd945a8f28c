// vaultwick-cli under the fault injector of scripts/faults.sh (tools/faults/fault_shim.c): each
// row is a fault the campaign found, made to happen on purpose, with what the tool must do.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/child_process.h"
#include "common/mirror_name.h"
#include "common/temp_dir.h"

namespace vw {
namespace {

using ::testing::HasSubstr;
using vw::testing::MirrorNameOf;
using vw::testing::ReadFile;
using vw::testing::TempDir;

constexpr const char* kOldReport = "report, first edition\n";
constexpr const char* kNewReport = "report, second edition, a little longer\n";

// A mirror made by one clean run; then the source changes: docs/report.txt grows and
// docs/gone.txt is deleted.
class FaultInjectionTest : public ::testing::Test {
 protected:
  FaultInjectionTest()
      : source(temp.MakeDir("src")),
        target(temp.MakeDir("tgt")),
        data(temp.MakeDir("data")),
        runtime(temp.MakeDir("runtime")),
        mirror(target + "/" + MirrorNameOf(source)) {
    chmod(runtime.c_str(), 0700);
  }

  void SetUp() override {
    temp.WriteFile("src/docs/report.txt", kOldReport);
    temp.WriteFile("src/docs/gone.txt", "deleted from the source\n");
    temp.WriteFile("src/top.txt", "top\n");
    WriteSettings(1, 0);
    ASSERT_EQ(Tool({"run", "0"}, {}).status, 0);
    temp.WriteFile("src/docs/report.txt", kNewReport);
    ASSERT_EQ(unlink((source + "/docs/gone.txt").c_str()), 0);
  }

  void WriteSettings(int synchronize, int keepVersionsDays) {
    temp.WriteFile("data/Vaultwick.ini",
                   "[settings]\nsynchronize=" + std::to_string(synchronize) +
                       "\nkeepversionsdays=" + std::to_string(keepVersionsDays) +
                       "\nsavelog=1\nsource_count=1\nsource0=" + source + "||" + target +
                       "||Manual||168:00:00||12/01/2026 10:00:00||\n");
  }

  struct Outcome {
    int status = -1;
    std::string out, err;
  };

  // Runs the tool; `injector` holds the VWF_ variables of the fault to inject, if any.
  Outcome Tool(const std::vector<std::string>& args,
               const std::vector<std::pair<std::string, std::string>>& injector) {
    std::vector<std::string> all = {VW_CLI_BINARY, "--data-dir", data};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t child = vw::testing::StartWithOutputFiles(all, temp / "out", temp / "err", [&] {
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      setenv("XDG_DATA_HOME", (temp / "xdg-data").c_str(), 1);
      // The injector is loaded ahead of the sanitizer's runtime, which then must not object.
      setenv("ASAN_OPTIONS", "detect_leaks=0:verify_asan_link_order=0", 1);
      if (!injector.empty()) setenv("LD_PRELOAD", VW_FAULT_SHIM, 1);
      for (const auto& [name, value] : injector) setenv(name.c_str(), value.c_str(), 1);
    });
    int status = 0;
    waitpid(child, &status, 0);
    Outcome o;
    o.status = vw::testing::ShellStatus(status);
    o.out = ReadFile(temp / "out");
    o.err = ReadFile(temp / "err");
    return o;
  }

  static bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
  }

  // The contents of every file below `folder`, found by a walk of the shell's `find`.
  std::string FilesBelow(const std::string& folder) {
    const std::string list = temp / "found";
    const std::string command = "find '" + folder + "' -type f -exec cat {} + > '" + list + "'";
    return std::system(command.c_str()) == 0 ? ReadFile(list) : "";
  }

  TempDir temp;
  std::string source, target, data, runtime, mirror;
};

// A read of the settings file that fails after the start-up check (EIO on its third read: the
// check reads it twice, the load two more times). On the defaults the tool ran nothing and
// called it a usage error (status 2), and "add" replaced the user's list by its one new item.
struct SettingsReadRow {
  const char* name;
  std::vector<std::string> args;
};

class SettingsReadFaultTest : public FaultInjectionTest,
                              public ::testing::WithParamInterface<SettingsReadRow> {};

TEST_P(SettingsReadFaultTest, ATransientReadErrorStopsTheToolAndKeepsTheList) {
  const std::string before = ReadFile(data + "/Vaultwick.ini");
  std::vector<std::string> args = GetParam().args;
  for (std::string& arg : args)
    if (arg == "NEW_SOURCE" || arg == "NEW_TARGET") arg = temp.MakeDir(arg);
  const Outcome o = Tool(args, {{"VWF_FAIL", "read:3:EIO"}, {"VWF_PATH", data + "/Vaultwick.ini"}});
  EXPECT_EQ(o.status, 1);
  EXPECT_THAT(o.err, HasSubstr("vaultwick-cli: Cannot use the settings file " + data +
                               "/Vaultwick.ini: Input/output error\n"));
  EXPECT_EQ(ReadFile(data + "/Vaultwick.ini"), before);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SettingsReadFaultTest,
    ::testing::Values(SettingsReadRow{"run", {"run", "0"}},
                      SettingsReadRow{"add", {"--yes", "add", "NEW_SOURCE", "NEW_TARGET"}}),
    [](const ::testing::TestParamInfo<SettingsReadRow>& row) {
      return std::string(row.param.name);
    });

// The backup's own listing fails in one folder (every read of <mirror>/docs: EIO). The run
// cannot see that folder's copies: it says so and ends with errors, and it replaces no copy
// there without keeping it (with versions kept, docs/report.txt is the one that changed).
struct TargetListingRow {
  const char* name;
  int synchronize;
  int keepVersionsDays;
};

class TargetListingFaultTest : public FaultInjectionTest,
                               public ::testing::WithParamInterface<TargetListingRow> {};

TEST_P(TargetListingFaultTest, AnUnreadableBackupFolderFailsTheRunAndLosesNothing) {
  WriteSettings(GetParam().synchronize, GetParam().keepVersionsDays);
  const Outcome o =
      Tool({"run", "0"}, {{"VWF_FAIL", "dir:1:EIO:persist"}, {"VWF_PATH", mirror + "/docs"}});
  EXPECT_EQ(o.status, 1) << o.out;
  EXPECT_THAT(o.out, HasSubstr("> ..folder " + mirror + "/docs/ could not be read.\n"));
  // The old copy is where it was, or kept among the versions.
  if (GetParam().keepVersionsDays > 0) {
    EXPECT_THAT(ReadFile(mirror + "/docs/report.txt") + FilesBelow(target + "/.vaultwick-versions"),
                HasSubstr(kOldReport));
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, TargetListingFaultTest,
                         ::testing::Values(TargetListingRow{"synchronized", 1, 0},
                                           TargetListingRow{"keeping_versions", 0, 7}),
                         [](const ::testing::TestParamInfo<TargetListingRow>& row) {
                           return std::string(row.param.name);
                         });

// A synchronized run's deletion reaches docs/gone.txt through <mirror>/docs, whose opening
// fails once (EACCES). The file is still there: the run must say it failed to delete it,
// not count it as gone and end "Backup ready" with status 0.
TEST_F(FaultInjectionTest, ADeletionThatCannotReachItsFolderFailsTheRun) {
  const Outcome o =
      Tool({"run", "0"}, {{"VWF_FAIL", "open:3:EACCES"}, {"VWF_PATH", mirror + "/docs"}});
  EXPECT_EQ(o.status, 1) << o.out;
  EXPECT_THAT(o.out, HasSubstr("> ..failed to delete file " + mirror + "/docs/gone.txt (1)\n"));
  EXPECT_TRUE(Exists(mirror + "/docs/gone.txt"));
}

// A signal that interrupts the opening of the instance lock is no other copy running.
// Opening the instance lock fails once: a signal is retried; any other error is the tool's
// own failure, told as it is, never "another instance" (status 3) and never a run.
struct LockOpenRow {
  const char* fault;
  int status;
  const char* err;
};

class LockOpenFaultTest : public FaultInjectionTest,
                          public ::testing::WithParamInterface<LockOpenRow> {};

TEST_P(LockOpenFaultTest, TheToolTellsWhyItCouldNotTakeTheLock) {
  const Outcome o =
      Tool({"run", "0"}, {{"VWF_FAIL", GetParam().fault}, {"VWF_PATH", "VaultwickInstance.lock"}});
  EXPECT_EQ(o.status, GetParam().status) << o.err;
  if (GetParam().status == 0) {
    EXPECT_EQ(ReadFile(mirror + "/docs/report.txt"), kNewReport);
  } else {
    EXPECT_EQ(o.err, "vaultwick-cli: cannot take the instance lock (" + runtime +
                         "/VaultwickInstance.lock: " + GetParam().err + ").\n");
    EXPECT_EQ(ReadFile(mirror + "/docs/report.txt"), kOldReport);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, LockOpenFaultTest,
                         ::testing::Values(LockOpenRow{"open:1:EINTR", 0, ""},
                                           LockOpenRow{"open:1:EACCES", 1, "Permission denied"},
                                           LockOpenRow{"open:1:EIO", 1, "Input/output error"}),
                         [](const ::testing::TestParamInfo<LockOpenRow>& row) {
                           return std::string(row.param.fault).substr(7);
                         });

// A restore killed while it writes a file leaves that file's temporary copy beside its
// destination (a kill runs no clean-up); a later restore into the same folder must remove it,
// as a run's listing does in the mirror.
TEST_F(FaultInjectionTest, ARestoreRemovesTheTemporaryFileAKilledRestoreLeft) {
  const std::string into = temp.MakeDir("restored");
  ASSERT_EQ(Tool({"restore", "0", ".", "--to", into}, {}).status, 0);
  const std::string docs = into + "/docs";
  ASSERT_TRUE(Exists(docs + "/report.txt"));
  // The names of a file's copy and of its staging (the campaign found both left).
  const std::string folder = docs.substr(temp.path().size() + 1);
  temp.WriteFile(folder + "/.~vaultwick-part-k1lled00", "half");
  temp.WriteFile(folder + "/.~vaultwick-restore-k1lled00", "half");

  const Outcome o = Tool({"restore", "0", ".", "--to", into, "--force"}, {});
  EXPECT_EQ(o.status, 0) << o.out << o.err;
  EXPECT_FALSE(Exists(docs + "/.~vaultwick-part-k1lled00"));
  EXPECT_FALSE(Exists(docs + "/.~vaultwick-restore-k1lled00"));
}

}  // namespace
}  // namespace vw
