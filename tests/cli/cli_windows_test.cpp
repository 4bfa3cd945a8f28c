// vaultwick-cli.exe end to end on Windows (under wine in CI): add, run, versions and restore
// over a tree with paths beyond MAX_PATH, names that differ only in case, a read-only file,
// and a link planted in the mirror that points out of it. Nothing is written outside the
// mirror, and nothing is lost.
#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "common/child_process.h"
#include "common/host_shell.h"
#include "common/one_cli_at_a_time.h"
#include "common/temp_dir.h"
#include "platform/file_system.h"
#include "util/unique_fd.h"

namespace vw::testing {
namespace {

// Descriptor-relative, as paths this long need no prefix that way.
bool WriteAt(int folder, const std::string& name, const std::string& text) {
  UniqueFd file(fs::CreateNewFileAt(folder, name, 0644));
  return file.valid() &&
         fs::Write(file.get(), text.data(), text.size()) == static_cast<long>(text.size());
}

std::string ReadAt(int folder, const std::string& name) {
  UniqueFd file(fs::OpenFileForReadingAt(folder, name));
  std::string text;
  char buffer[256];
  for (long n; file.valid() && (n = fs::Read(file.get(), buffer, sizeof buffer)) > 0;)
    text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// The folders below `root` named in `names`, made when missing; invalid on a failure.
UniqueFd FolderChain(const std::string& root, const std::vector<std::string>& names, bool make) {
  UniqueFd folder(fs::OpenFolder(root));
  for (const std::string& name : names) {
    if (!folder.valid()) break;
    if (make) fs::MakeFolderAt(folder.get(), name, 0755);
    folder = UniqueFd(fs::OpenFolderAt(folder.get(), name));
  }
  return folder;
}

class CliOnWindows : public ::testing::Test {
 protected:
  ProgramOutcome Cli(const std::vector<std::string>& args) {
    ProgramRun run;
    run.argv = {VW_CLI_BINARY, "--data-dir", data, "--yes"};
    run.argv.insert(run.argv.end(), args.begin(), args.end());
    run.outFile = temp.path() + "/out.txt";
    run.errFile = temp.path() + "/err.txt";
    run.timeout = std::chrono::seconds(120);
    return RunProgram(run);
  }

  // The backup's folder in the target: the source path's letters and digits.
  std::string MirrorOf(const std::string& folder) const {
    std::string name;
    for (const char c : folder)
      if (std::isalnum(static_cast<unsigned char>(c))) name += c;
    return target + "/" + name;
  }

  static std::vector<std::string> NamesIn(const std::string& folder) {
    UniqueFd open(fs::OpenFolder(folder));
    std::vector<fs::FolderEntry> entries;
    if (open.valid()) fs::ReadFolderEntries(open.get(), entries);
    std::vector<std::string> names;
    for (const fs::FolderEntry& entry : entries) names.push_back(entry.name);
    return names;
  }

  // Wine reports a host program ended before it has: wait until `count` names are there.
  static bool AppearsIn(const std::string& folder, std::size_t count) {
    for (int tries = 0; tries < 100; ++tries) {
      if (NamesIn(folder).size() >= count) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  OneCliAtATime oneCli;  // the program's instance lock is one for the session
  TempDir temp;
  std::string data = temp.MakeDir("data");
  std::string source = temp.MakeDir("src");
  std::string target = temp.MakeDir("tgt");
  std::string outside = temp.MakeDir("outside");
};

TEST_F(CliOnWindows, MirrorsAndRestoresAFileBeyondMaxPath) {
  // Five 60-character folders: the file's path is well beyond 260 characters.
  const std::vector<std::string> deep(5, std::string(60, 'd'));
  {
    UniqueFd bottom = FolderChain(source, deep, true);
    ASSERT_TRUE(bottom.valid());
    ASSERT_TRUE(WriteAt(bottom.get(), "deep.txt", "deep"));
  }
  ProgramOutcome o = Cli({"add", source, target});
  ASSERT_EQ(o.status, 0) << o.err;
  o = Cli({"run", "0"});
  EXPECT_EQ(o.status, 0) << o.out << o.err;
  {
    UniqueFd bottom = FolderChain(MirrorOf(source), deep, false);
    ASSERT_TRUE(bottom.valid()) << o.out;
    EXPECT_EQ(ReadAt(bottom.get(), "deep.txt"), "deep");
  }
  const std::string restored = temp.MakeDir("restored");
  o = Cli({"restore", "0", deep[0], "--to", restored});
  EXPECT_EQ(o.status, 0) << o.out << o.err;
  UniqueFd bottom = FolderChain(restored, deep, false);
  ASSERT_TRUE(bottom.valid());
  EXPECT_EQ(ReadAt(bottom.get(), "deep.txt"), "deep");
  UniqueFd sourceBottom = FolderChain(source, deep, false);
  EXPECT_EQ(ReadAt(sourceBottom.get(), "deep.txt"), "deep");
  // Backslashes separate the names of a path in the backup; none climbs out of it.
  o = Cli({"restore", "0", deep[0] + "\\" + deep[1], "--to", temp.MakeDir("second")});
  EXPECT_EQ(o.status, 0) << o.out << o.err;
  const struct {
    std::string path, says;
  } refused[] = {
      {deep[0] + "\\..\\..", "climbs out of the backup"},
      {"C:\\Windows", "is absolute"},
      {"\\Windows", "is absolute"},
  };
  for (const auto& r : refused) {
    o = Cli({"restore", "0", r.path, "--to", restored});
    EXPECT_NE(o.status, 0) << r.path;
    EXPECT_NE((o.out + o.err).find(r.says), std::string::npos) << r.path << ": " << o.out << o.err;
  }
}

TEST_F(CliOnWindows, MirrorsCaseTwinsAndReadOnlyFilesAndLeavesPlantedLinksAlone) {
  {
    UniqueFd top(fs::OpenFolder(source));
    ASSERT_TRUE(WriteAt(top.get(), "readonly.txt", "keep me"));
    ASSERT_EQ(fs::SetModeAt(top.get(), "readonly.txt", 0444), 0);
    UniqueFd out(fs::OpenFolder(outside));
    ASSERT_TRUE(WriteAt(out.get(), "secret.txt", "secret"));
  }
  // Wine's own calls ignore case, so the twins come from the host's shell.
  const std::string hostSource = HostPath(source);
  if (hostSource.empty()) GTEST_SKIP() << "no host shell: case twins and host links need wine";
  RunHostShell("printf lower > " + ShellQuoted(hostSource + "/case.txt") + " && printf UPPER! > " +
               ShellQuoted(hostSource + "/CASE.txt"));
  ASSERT_TRUE(AppearsIn(source, 3)) << "the host shell made no case twins";

  ProgramOutcome o = Cli({"add", source, target});
  ASSERT_EQ(o.status, 0) << o.err;
  o = Cli({"run", "0"});
  // Two source names for one entry of the backup: the run says so and does not succeed.
  EXPECT_EQ(o.status, 1) << o.out << o.err;
  EXPECT_NE(o.out.find(", whose name differs only in case"), std::string::npos) << o.out;
  const std::string mirror = MirrorOf(source);
  {
    UniqueFd top(fs::OpenFolder(mirror));
    EXPECT_EQ(ReadAt(top.get(), "readonly.txt"), "keep me");
    const std::string kept = ReadAt(top.get(), "case.txt");
    EXPECT_TRUE(kept == "lower" || kept == "UPPER!") << kept;
  }

  // Links out of the mirror (to a folder and a file of this test's own folder), planted by
  // the host (wine makes none). Under wine a host link cannot be removed as itself (through
  // its handle wine would remove its target), so the run leaves it, says so and does not
  // succeed; what it leads to is never touched.
  const std::string hostMirror = HostPath(mirror);
  const std::string hostOutside = HostPath(outside);
  RunHostShell("ln -s " + ShellQuoted(hostOutside) + " " + ShellQuoted(hostMirror + "/planted") +
               " && ln -s " + ShellQuoted(hostOutside + "/secret.txt") + " " +
               ShellQuoted(hostMirror + "/readonly.txt.link"));
  ASSERT_TRUE(AppearsIn(mirror, 4)) << "the host shell planted no links";
  o = Cli({"run", "0"});
  EXPECT_EQ(o.status, 1) << o.out << o.err;
  EXPECT_NE(o.out.find("planted (1)"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("..failed to delete file "), std::string::npos) << o.out;
  {
    UniqueFd out(fs::OpenFolder(outside));
    EXPECT_EQ(ReadAt(out.get(), "secret.txt"), "secret");
    EXPECT_EQ(NamesIn(outside).size(), 1u);  // nothing written outside the mirror
  }

  o = Cli({"versions", "0", "readonly.txt"});
  EXPECT_EQ(o.status, 0) << o.err;
  EXPECT_NE(o.out.find("readonly.txt"), std::string::npos) << o.out;
  UniqueFd top(fs::OpenFolder(source));
  EXPECT_EQ(ReadAt(top.get(), "readonly.txt"), "keep me");
  // Writable again, so the temporary folder can be removed.
  fs::SetModeAt(top.get(), "readonly.txt", 0644);
  UniqueFd mirrorTop(fs::OpenFolder(mirror));
  fs::SetModeAt(mirrorTop.get(), "readonly.txt", 0644);
}

}  // namespace
}  // namespace vw::testing
