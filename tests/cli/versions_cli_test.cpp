// "versions" and "restore" of vaultwick-cli, run in this process through the command table:
// their output lines, error lines and exit statuses.
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "cli/cli_context.h"
#include "cli/command_table.h"
#include "common/file_tools.h"
#include "common/host_shell.h"
#include "common/log_lines.h"
#include "common/mirror_name.h"
#include "common/scripted_host.h"
#include "common/temp_dir.h"
#include "settings/backup_items.h"
#include "util/physical_path.h"

namespace vw {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using vw::testing::Native;
using vw::testing::ReadFile;

// The time stamp of the one kept version the fixture writes. Its form "YYYY-MM-DD HHMMSS" is the
// one `--at` accepts, so tests pass it there unchanged.
constexpr const char* kRun = "2024-05-01 120000";

// What one command run leaves behind. `status` stays -1 unless the command returned.
struct Outcome {
  int status = -1;
  std::string out, err;
  std::vector<std::string> log;  // the log book's lines without their time stamps
};

class VersionsCliTest : public ::testing::Test {
 protected:
  // The initializers use `temp`, `data` and `settings`, which are declared before `store` and
  // `log`, so they are built first. The current copy holds a.txt ("cur-a", 5 bytes) and b.txt (1
  // byte). The kept version holds an older a.txt ("old", 3 bytes). The listings' sizes come from
  // these.
  VersionsCliTest()
      : source(PhysicalPath(temp.MakeDir("src"))),
        target(PhysicalPath(temp.MakeDir("tgt"))),
        data(temp.MakeDir("data") + "/"),
        store(data),
        log(settings, data) {
    // A single item, so 0 is the only item number that exists; 3 and 7 are refused below.
    settings.backupList = {BackupItem({source, target, "Manual", "0:0:0"}, "")};
    temp.WriteFile("tgt/" + Name() + "/docs/a.txt", "cur-a");
    temp.WriteFile("tgt/" + Name() + "/docs/b.txt", "b");
    temp.WriteFile(Kept() + "/docs/a.txt", "old");
  }
  std::string Name() const { return vw::testing::MirrorNameOf(source); }
  // The kept-version folder for kRun, relative to the temporary folder, under the mirror's name in
  // the target's versions folder.
  std::string Kept() const { return "tgt/.vaultwick-versions/" + Name() + "/" + kRun; }

  // A fresh context is built on each call from the fixture's members, so settings changed in a
  // test before the call (dontCreateDir) are seen.
  Outcome Tool(const std::string& command, const std::vector<std::string>& args) {
    cli::CliContext context{data, settings, store, log, host, state, false, args};
    // The log book is emptied first, so `o.log` holds only this run's lines.
    log.Clear();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    Outcome o;
    // Capturing starts before the command runs and is read back after it returns, so both streams
    // hold exactly what this command printed.
    o.status = cli::FindCommand(command)->run(context);
    o.out = ::testing::internal::GetCapturedStdout();
    o.err = ::testing::internal::GetCapturedStderr();
    o.log = vw::testing::Unstamped(log.Lines());
    return o;
  }

  vw::testing::TempDir temp;
  std::string source, target, data;
  Settings settings;
  SettingsStore store;
  LogBook log;
  vw::testing::ScriptedHost host;
  RunState state;
  vw::testing::LinkPlanter links;  // removed before the temporary folder
};

// With a path, the current copy comes first, then the kept versions from the newest time stamp
// down.
TEST_F(VersionsCliTest, VersionsPrintsTheCopyAndTheKeptVersionsNewestFirst) {
  temp.WriteFile("tgt/.vaultwick-versions/" + Name() + "/2024-06-01 080000/docs/a.txt", "newer");
  Outcome o = Tool("versions", {"0", "docs/a.txt"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out,
            "current\tfile\t5\tdocs/a.txt\n"
            "2024-06-01 080000\tfile\t5\tdocs/a.txt\n"
            "2024-05-01 120000\tfile\t3\tdocs/a.txt\n");
  // Without a path, the current line covers the whole mirror folder "." with 5 + 1 = 6 bytes, and
  // each kept file is listed after it.
  o = Tool("versions", {"0"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out,
            "current\tfolder\t6\t.\n"
            "2024-06-01 080000\tfile\t5\tdocs/a.txt\n"
            "2024-05-01 120000\tfile\t3\tdocs/a.txt\n");

  // A versions folder that cannot be read is named, and the listing did not succeed.
  fs::remove_all(target + "/.vaultwick-versions");
  // The versions folder is replaced by a link to the source folder. The current copy is still
  // printed before the failure, and the status turns to 1.
  ASSERT_TRUE(links.Plant(source, target + "/.vaultwick-versions"));
  o = Tool("versions", {"0", "docs/a.txt"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "current\tfile\t5\tdocs/a.txt\n");
  EXPECT_EQ(o.err, "vaultwick-cli: cannot read " +
                       Native(target + "/.vaultwick-versions/" + Name()) + ": Not a directory\n");
}

// Malformed arguments end with status 2; well-formed requests that fail against the backup or the
// file system end with status 1.
TEST_F(VersionsCliTest, BadArgumentsGiveAClearLineAndStatus) {
  struct Case {
    const char* command;
    std::vector<std::string> args;
    int status;
    std::string error;  // the first line on standard error
  };
  const std::vector<Case> cases = {
      {"versions", {}, 2, "versions takes an item number and at most one path"},
      {"versions", {"x"}, 2, "the item number x is not a number (see list)"},
      {"versions", {"7"}, 1, "no backup item number 7 (see list)"},
      {"versions",
       {"0", "docs/none"},
       1,
       "no copy or kept version of docs/none in the backup of item 0"},
      {"versions", {"0", "../src"}, 2, "the path ../src climbs out of the backup with \"..\""},
      {"versions", {"0", ""}, 2, "the path is empty; name . for the whole backup"},
      {"restore", {"0"}, 2, "restore takes an item number and a path"},
      {"restore", {"0", ""}, 2, "the path is empty; name . for the whole backup"},
      {"restore", {"0", "", "--force"}, 2, "the path is empty; name . for the whole backup"},
      {"restore",
       {"0", "docs/../../x"},
       2,
       "the path docs/../../x climbs out of the backup with \"..\""},
      {"restore",
       {"0", "/etc/passwd"},
       2,
       "the path /etc/passwd is absolute; name it relative to the backup"},
      {"restore", {"0", "/"}, 2, "the path / is absolute; name it relative to the backup"},
      {"restore",
       {"0", "docs", "--at", "2024-05-01 12:00:00"},
       2,
       "--at needs a time as \"YYYY-MM-DD HHMMSS\""},
      {"restore", {"0", "docs", "--to"}, 2, "--to needs a folder"},
      {"restore", {"0", "docs", "--overwrite"}, 2, "unknown option --overwrite of restore"},
      {"restore", {"3", "docs"}, 1, "no backup item number 3 (see list)"},
      {"restore", {"0", "docs/none"}, 1, ""},
      {"restore",
       {"0", "docs", "--to", temp / "missing"},
       1,
       "folder [" + (temp / "missing") + "] not available"},
  };
  for (const Case& c : cases) {
    // Several cases share a command, so failures are labelled with its last argument too.
    SCOPED_TRACE(std::string(c.command) + " " + (c.args.empty() ? "" : c.args.back()));
    const Outcome o = Tool(c.command, c.args);
    EXPECT_EQ(o.status, c.status);
    // Only the text up to the first newline is compared; with no newline, `find` gives npos and
    // the whole text is taken. An empty expected error means standard error must be empty.
    EXPECT_EQ(o.err.substr(0, o.err.find('\n')),
              c.error.empty() ? "" : "vaultwick-cli: " + c.error);
  }
  // With the target gone, even a plain listing fails and names the target folder.
  fs::remove_all(target);
  EXPECT_EQ(Tool("versions", {"0"}).err,
            "vaultwick-cli: target folder [" + target + "] of item 0 not available\n");
}

TEST_F(VersionsCliTest, RestoreRefusesToOverwriteUntilForced) {
  // The source starts empty, so nothing is in the way: both a.txt and b.txt of the current copy
  // are written, and a.txt gets "cur-a".
  Outcome o = Tool("restore", {"0", "docs"});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.log.back(), "Restore ready: 2/2 files restored");
  EXPECT_EQ(ReadFile(source + "/docs/a.txt"), "cur-a");

  // Now a.txt exists, so restoring the kept version is refused as a whole and the file keeps
  // "cur-a".
  o = Tool("restore", {"0", "docs/a.txt", "--at", kRun});
  EXPECT_EQ(o.status, 1);
  EXPECT_THAT(o.log, ElementsAre("Restoring [" +
                                     Native(target + "/.vaultwick-versions/" + Name() + "/" + kRun +
                                            "/docs/a.txt") +
                                     "] to [" + Native(source + "/docs/a.txt") + "]..",
                                 "..file " + Native(source + "/docs/a.txt") + " exists",
                                 "Restore refused: 1 in the way, nothing written."));
  EXPECT_EQ(o.err,
            "vaultwick-cli: existing files were left as they are; --force overwrites them\n");
  EXPECT_EQ(ReadFile(source + "/docs/a.txt"), "cur-a");

  // `--force` before the item number and the `--at=` form are accepted too; the kept "old"
  // replaces the file.
  o = Tool("restore", {"--force", "0", "docs/a.txt", "--at=" + std::string(kRun)});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(ReadFile(source + "/docs/a.txt"), "old");
}

TEST_F(VersionsCliTest, RestoreIntoAnotherFolderWhenTheSourceIsGone) {
  fs::remove_all(source);
  // Without `--to`, a restore needs the source folder to exist.
  Outcome o = Tool("restore", {"0", "docs"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.err, "vaultwick-cli: source folder [" + source +
                       "] not available; restore into another with --to DIR\n");
  const std::string elsewhere = temp.MakeDir("elsewhere");
  // "." names the whole current copy, so both files land in the other folder.
  o = Tool("restore", {"0", ".", "--to", elsewhere});
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(ReadFile(elsewhere + "/docs/a.txt"), "cur-a");
  EXPECT_EQ(ReadFile(elsewhere + "/docs/b.txt"), "b");
}

// A link planted as the mirror (the run refuses one) leads neither command elsewhere: a
// private file behind it is not restored into an open folder.
TEST_F(VersionsCliTest, ALinkPlantedAsTheMirrorIsRefused) {
  // The secret folder and its contents are readable by their owner only (0700), while the
  // destination is open to all (0755).
  const std::string secret = temp.MakeDir("secret");
  vw::testing::SetModeOf(temp.WriteFile("secret/ssh/id_key", "private key"), 0700);
  vw::testing::SetModeOf(secret + "/ssh", 0700);
  vw::testing::SetModeOf(secret, 0700);
  fs::remove_all(target + "/" + Name());
  ASSERT_TRUE(links.Plant(secret, target + "/" + Name()));
  const std::string open = temp.MakeDir("public");
  vw::testing::SetModeOf(open, 0755);

  Outcome o = Tool("restore", {"0", ".", "--to", open});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.log.back(), "Restore refused: backup folder [" + Native(target + "/" + Name()) +
                              "] is a link or a file, not a folder.");
  // Nothing may reach the open folder, not even part of the backup.
  EXPECT_TRUE(fs::is_empty(open));

  o = Tool("versions", {"0"});
  EXPECT_EQ(o.status, 1);
  // The versions folder is not behind the link, so its kept file is still listed; the refusal of
  // the mirror still makes the status 1.
  EXPECT_EQ(o.out, "2024-05-01 120000\tfile\t3\tdocs/a.txt\n");
  EXPECT_EQ(o.err, "vaultwick-cli: cannot read " + Native(target + "/" + Name()) +
                       ": is a link or a file, not a folder\n");
}

// With "Don't create directory" the versions folder lies in the mirror (the target folder):
// "restore N .vaultwick-versions" finds nothing, where it poured out every kept file; a folder
// whose name begins with "." is restored like any other.
TEST_F(VersionsCliTest, WithoutTheSubfolderTheVersionsFolderIsNoPartOfTheBackup) {
  // Here the mirror is the target folder itself, so files and the versions folder sit directly
  // under tgt with no mirror-name level.
  settings.dontCreateDir = true;
  temp.WriteFile("tgt/.ssh/id", "key");
  temp.WriteFile("tgt/.vaultwick-versions/" + std::string(kRun) + "/docs/a.txt", "old");
  const std::string out = PhysicalPath(temp.MakeDir("out"));

  Outcome o = Tool("restore", {"0", ".vaultwick-versions", "--to", out});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.log.back(),
            "..[" + Native(target + "/.vaultwick-versions") + "] not found.. Nothing restored.");
  EXPECT_TRUE(fs::is_empty(out));
  // Nothing at all is printed, not even a current line.
  o = Tool("versions", {"0", ".vaultwick-versions"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out, "");

  o = Tool("restore", {"0", ".ssh", "--to", out});
  // On failure, standard error is shown with the assertion.
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_EQ(ReadFile(out + "/.ssh/id"), "key");
}

}  // namespace
}  // namespace vw
