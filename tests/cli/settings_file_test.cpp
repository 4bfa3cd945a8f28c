// vaultwick-cli on settings files a careless user, a hand-editor or a hostile file leave
// behind: what is stored reads back whole, and whatever cannot be read or written is said.
#ifndef _WIN32
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/child_process.h"
#include "common/file_tools.h"
#include "common/host_shell.h"
#include "common/one_cli_at_a_time.h"
#include "common/temp_dir.h"
#include "platform/file_system.h"
#include "util/unique_fd.h"

namespace vw {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using vw::testing::Native;
using vw::testing::ReadFile;
using vw::testing::TempDir;
namespace fs = std::filesystem;

struct Outcome {
  int status = -1;  // -1: still running after the time allowed, then killed
  std::string out, err;
};

// The program's standard output and error are text streams: on Windows their lines end with
// CR LF, read here as LF.
std::string Lines(std::string text) {
#ifdef _WIN32
  for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.erase(at, 1);
#endif
  return text;
}

// The names in a folder, read through the file-system layer, which takes paths longer than
// Windows's 260 characters.
std::vector<std::string> NamesIn(const std::string& folder) {
  UniqueFd open(vw::fs::OpenFolder(folder));
  std::vector<vw::fs::FolderEntry> entries;
  if (!open.valid() || vw::fs::ReadFolderEntries(open.get(), entries) != 0)
    return {"(cannot list " + folder + ")"};
  std::vector<std::string> names;
  for (const vw::fs::FolderEntry& entry : entries) names.push_back(entry.name);
  return names;
}

class CliSettingsFileTest : public ::testing::Test {
 protected:
  CliSettingsFileTest()
      : source(temp.MakeDir("src")),
        target(temp.MakeDir("tgt")),
        data(temp.MakeDir("data")),
        ini(vw::testing::Native(data + "/Vaultwick.ini")),
        runtime(temp.MakeDir("runtime")) {
    vw::testing::SetModeOf(runtime, 0700);
    temp.WriteFile("src/a.txt", "a");
  }

  // Runs the tool on the data folder; killed after the time allowed.
  Outcome Tool(const std::vector<std::string>& args) const {
    vw::testing::ProgramRun run;
    run.argv = {VW_CLI_BINARY, "--data-dir", data};
    run.argv.insert(run.argv.end(), args.begin(), args.end());
    run.env = {{"XDG_RUNTIME_DIR", runtime}};
    if (std::getenv("ASAN_OPTIONS") == nullptr)
      run.env.push_back({"ASAN_OPTIONS", "detect_leaks=0"});
    run.outFile = temp / "out";
    run.errFile = temp / "err";
    // Under wine a start of the program takes seconds.
    run.timeout = std::chrono::seconds(vw::testing::UnderWine() ? 120 : 60);
    const vw::testing::ProgramOutcome ended = vw::testing::RunProgram(run);
    if (ended.timedOut) return {-1, Lines(ended.out), ""};
    return {ended.status, Lines(ended.out), Lines(ended.err)};
  }

#ifndef _WIN32
  // The same with a file size limit, which stands in for a full disk.
  Outcome Tool(const std::vector<std::string>& args, rlim_t fileSizeLimit) const {
    std::vector<std::string> all = {VW_CLI_BINARY, "--data-dir", data};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t child = vw::testing::StartWithOutputFiles(all, temp / "out", temp / "err", [&] {
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
      signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{fileSizeLimit, fileSizeLimit};
      setrlimit(RLIMIT_FSIZE, &limit);
    });
    Outcome o;
    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        o.out = ReadFile(temp / "out");
        return o;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    o.status = vw::testing::ShellStatus(status);
    o.out = ReadFile(temp / "out");
    o.err = ReadFile(temp / "err");
    return o;
  }
#endif

  void WriteIni(const std::string& text) const {
    std::ofstream(ini, std::ios::binary) << text;
  }

  vw::testing::OneCliAtATime oneCli;
  TempDir temp;
  std::string source, target, data, ini, runtime;
};

// "exclude-folders" shows the list (the defaults while the file has none), replaces it and
// empties it; it writes its own keys only.
TEST_F(CliSettingsFileTest, ExcludeFoldersShowsSetsAndEmptiesTheList) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err, file;
  } steps[] = {
      {{}, 0, ".cache\n.local/share/Trash\n", "", "(none)"},
      {{"node_modules", ".local/share/Steam"},
       0,
       "node_modules\n.local/share/Steam\n",
       "",
       "[settings]\nexcludefolder_count=2\nexcludefolder0=node_modules\n"
       "excludefolder1=.local/share/Steam\n"},
      {{}, 0, "node_modules\n.local/share/Steam\n", "", ""},
      {{"--none", "x"}, 2, "", "vaultwick-cli: exclude-folders takes MASK... or --none alone", ""},
      {{""}, 2, "", "vaultwick-cli: exclude-folders takes MASK... or --none alone", ""},
      // Keys beyond the count stay, as in every counted list; the count says what is read.
      {{"--none"},
       0,
       "",
       "",
       "[settings]\nexcludefolder_count=0\nexcludefolder0=node_modules\n"
       "excludefolder1=.local/share/Steam\n"},
      {{}, 0, "", "", ""},
  };
  std::string file = "(none)";
  for (const auto& step : steps) {
    std::vector<std::string> args = {"exclude-folders"};
    args.insert(args.end(), step.args.begin(), step.args.end());
    SCOPED_TRACE(::testing::PrintToString(args));
    const Outcome o = Tool(args);
    EXPECT_EQ(o.status, step.status);
    EXPECT_EQ(o.out, step.out);
    EXPECT_EQ(o.err.substr(0, o.err.find('\n')), step.err);
    if (!step.file.empty()) file = step.file;
    EXPECT_EQ(fs::exists(ini) ? ReadFile(ini) : "(none)", file);
  }
}

// Add refuses what the row could not carry back: a row over the read limit, a folder name with
// "|" at its edge (the backup would silently go to the name without it).
TEST_F(CliSettingsFileTest, AddRefusesRowsThatWouldNotReadBackAsStored) {
  const std::string deep = temp.MakeDir("deep/" + std::string(200, 'd') + "/" +
                                        std::string(200, 'e') + "/" + std::string(200, 'f'));
  std::string longTarget = deep;
  for (int n = 0; n < 4; ++n)
    longTarget =
        temp.MakeDir(longTarget.substr(temp.path().size() + 1) + "/" + std::string(250, 'g' + n));
  const struct {
    std::string source, target, box;
  } cases[] = {
      {deep, longTarget, "This backup item is too long to be stored"},
      {source, target + "|", "A folder name cannot contain"},
      {source + "|", target, "A folder name cannot contain"},
      {"|" + source, target, "A folder name cannot contain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.target);
    const Outcome added = Tool({"add", c.source, c.target});
    EXPECT_EQ(added.status, 1);
    EXPECT_THAT(added.out, HasSubstr("[error] " + c.box));
    EXPECT_EQ(Tool({"list"}).out, "");
  }
}

// A hand-edited row over the read limit, whose cut-off text would name an existing parent of
// its target: it is listed whole, never run, and its line stays as it stands.
TEST_F(CliSettingsFileTest, AnOverlongRowIsKeptWholeAndNotRun) {
  const std::string parent = temp.MakeDir(
      "p/" + std::string(250, 'a') + "/" + std::string(250, 'b') + "/" + std::string(250, 'c') +
      "/" + std::string(250, 'd') + "/" + std::string(250, 'e') + "/" + std::string(250, 'f') +
      "/" + std::string(250, 'g'));
  const std::string farTarget =
      temp.MakeDir(parent.substr(temp.path().size() + 1) + "/" + std::string(250, 'h'));
  // The source is sized so that the first 2047 characters end exactly with the parent.
  const std::size_t sourceLength = 2047 - 2 - parent.size();
  ASSERT_GT(sourceLength, temp.path().size() + 2);
  const std::string longSource =
      temp.MakeDir(std::string(sourceLength - temp.path().size() - 1, 's'));
  temp.WriteFile(longSource.substr(temp.path().size() + 1) + "/a.txt", "a");
  const std::string row = longSource + "||" + farTarget + "||Manual||0:0:0||||";
  WriteIni("[settings]\r\nsource_count=1\r\nsource0=" + row + "\r\n");
  ASSERT_EQ((longSource + "||" + parent).size(), 2047u);

  const Outcome listed = Tool({"list"});
  EXPECT_EQ(listed.out, "0\t" + row + "\n");
  EXPECT_THAT(listed.err, HasSubstr("The backup item source0 in " + ini +
                                    " is longer than 2047 characters; it is kept as it "
                                    "stands and not run."));
  const Outcome run = Tool({"run", "0"});
  EXPECT_EQ(run.status, 1);
  EXPECT_THAT(run.out, HasSubstr("> Backup item longer than 2047 characters, kept as it "
                                 "stands and not run: S:" +
                                 longSource + " T:" + farTarget));
  EXPECT_EQ(NamesIn(parent).size(), 1u);
  EXPECT_TRUE(NamesIn(farTarget).empty());
  EXPECT_EQ(ReadFile(ini), "[settings]\r\nsource_count=1\r\nsource0=" + row + "\r\n");
}

// A damaged count invents no rows (a run once wrote 3,000 empty ones for good, syncing the
// file for each), and an item added beyond the cap is refused instead of lost on reload.
TEST_F(CliSettingsFileTest, ACountDoesNotInventRowsAndTheCapHolds) {
  const std::string damaged = "[settings]\nsource_count=3000\n";
  WriteIni(damaged);
  EXPECT_EQ(Tool({"list"}).out, "");
  const Outcome run = Tool({"run"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(ReadFile(ini), damaged);

  std::string full = "[settings]\nsource_count=100000\n";
  for (int n = 0; n < 100000; ++n)
    full += "source" + std::to_string(n) + "=/s" + std::to_string(n) + "||/t||Manual||0:0:0||||\n";
  WriteIni(full);
  const Outcome added = Tool({"add", source, target});
  EXPECT_EQ(added.status, 1);
  EXPECT_THAT(added.out,
              HasSubstr("[error] The backup list is full: it cannot hold more than 100000 items."));
  EXPECT_EQ(ReadFile(ini), full);
}

// Writes that fail when a run begins are said: the stamp that cannot be saved (a full disk,
// here a file size limit) stops the run with its box; a log file that cannot be written (on
// a full disk) stops it with the reason on standard error.
TEST_F(CliSettingsFileTest, FailedWritesAtTheStartOfARunAreSaid) {
#ifdef _WIN32
  GTEST_SKIP() << "no file size limit (setrlimit) nor /dev/full on Windows to stand in for a "
                  "full disk";
#else
  ASSERT_EQ(Tool({"add", source, target}).status, 0);
  std::ofstream(ini, std::ios::app) << "padding=" << std::string(4000, 'p') << "\n";
  const Outcome refused = Tool({"run", "0"}, 2048);
  EXPECT_EQ(refused.status, 1);
  EXPECT_THAT(refused.out, HasSubstr("[error] Unable to write to " + ini + "\n"));
  EXPECT_THAT(refused.out, Not(HasSubstr("BACKUP STARTED")));

  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::string text = ReadFile(ini);
  text.replace(text.find("[settings]\n"), 11, "[settings]\nsavelog=1\n");
  WriteIni(text);
  fs::create_symlink("/dev/full", data + "/Vaultwick.log");
  const Outcome full = Tool({"run", "0"});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.err, "vaultwick-cli: Error writing to log file " + data +
                          "/Vaultwick.log: No space left on device\n");
#endif
}

// A settings file that exists but cannot be used: one line naming the file and the reason,
// status 1, and the file as it was. A FIFO in its place (or in the update configuration's)
// cannot hang the tool.
TEST_F(CliSettingsFileTest, AnUnusableSettingsFileIsSaid) {
  vw::testing::LinkPlanter links;
  const bool posix = vw::testing::kSeparator == '/';
  const struct {
    const char* name;
    std::function<void()> make;
    const char* reason;
    bool here;  // false where the entry cannot be made
  } cases[] = {
      {"binary garbage", [&] { WriteIni(std::string("\x00\x01\xfe\xff garbage\n", 13)); },
       "no [settings] section", true},
      {"a folder", [&] { fs::create_directory(ini); }, "Is a directory", true},
      {"over the size cap",
       [&] {
         WriteIni("[settings]\n");
         fs::resize_file(ini, 65LL * 1024 * 1024);
       },
       "larger than 64 MiB", true},
      {"a link loop", [&] { ASSERT_TRUE(links.PlantText("Vaultwick.ini", ini)); },
       "Too many levels of symbolic links", posix},
#ifndef _WIN32
      {"a FIFO", [&] { ASSERT_EQ(mkfifo(ini.c_str(), 0600), 0); }, "not a regular file", true},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.here) continue;
    links.RemoveAll();
    fs::remove_all(ini);
    c.make();
    const auto before = fs::symlink_status(ini).type();
    for (const char* command : {"run", "list"}) {
      const Outcome o = Tool({command});
      EXPECT_EQ(o.status, 1) << command;
      EXPECT_EQ(o.err,
                "vaultwick-cli: Cannot use the settings file " + ini + ": " + c.reason + "\n")
          << command;
      EXPECT_EQ(o.out, "") << command;
    }
    EXPECT_EQ(Tool({"add", source, target}).status, 1);
    EXPECT_EQ(fs::symlink_status(ini).type(), before);
  }

  // An empty file is a new one; but a run with nothing to back up is no success either.
  fs::remove_all(ini);
  WriteIni("");
  const Outcome run = Tool({"run"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vaultwick-cli: no backup items in " + ini + "\n");
  EXPECT_EQ(Tool({"add", source, target}).status, 0);
  EXPECT_EQ(Tool({"run"}).status, 0);

#ifdef _WIN32
  GTEST_SKIP() << "no FIFOs on Windows, and a link loop is no entry wine can open (the other "
                  "unusable files were checked)";
#else
  ASSERT_EQ(mkfifo((data + "/InternetUpdate.ini").c_str(), 0600), 0);
  EXPECT_EQ(Tool({"check-update"}).status, 1);  // not -1: it did not hang
#endif
}

}  // namespace
}  // namespace vw
