// vaultwick-cli run as a separate process on temporary trees: its output, exit status,
// instance lock and signals.
#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/child_process.h"
#include "common/file_tools.h"
#include "common/log_lines.h"
#include "common/mirror_name.h"
#include "common/one_cli_at_a_time.h"
#include "common/temp_dir.h"
#include "util/unique_fd.h"

namespace vw {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using vw::testing::kSeparator;
using vw::testing::MessageOf;
using vw::testing::MirrorNameOf;
using vw::testing::Native;
using vw::testing::ReadFile;
using vw::testing::TempDir;
namespace stdfs = std::filesystem;

// The program's instance lock, held by this test as another copy of the program would hold it.
class InstanceLockHeld {
 public:
#ifdef _WIN32
  explicit InstanceLockHeld(const std::string&)
      : mutex_(::CreateMutexW(nullptr, TRUE, L"Local\\VaultwickInstance")),
        held_(mutex_ != nullptr && ::GetLastError() != ERROR_ALREADY_EXISTS) {}
  ~InstanceLockHeld() {
    if (held_) ::ReleaseMutex(mutex_);
    if (mutex_ != nullptr) ::CloseHandle(mutex_);
  }
  bool Held() const {
    return held_;
  }

 private:
  HANDLE mutex_;
  bool held_;
#else
  explicit InstanceLockHeld(const std::string& runtime)
      : fd_(open((runtime + "/VaultwickInstance.lock").c_str(), O_RDWR | O_CREAT, 0600)) {}
  ~InstanceLockHeld() {
    close(fd_);
  }
  bool Held() const {
    return flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }

 private:
  int fd_;
#endif
};

struct Outcome {
  int status = -1;
  std::string out, err;
  std::vector<std::string> Lines() const {  // standard output without the time stamps
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < out.size()) {
      std::size_t end = out.find('\n', start);
      if (end == std::string::npos) end = out.size();
      lines.push_back(MessageOf(out.substr(start, end - start)));
      start = end + 1;
    }
    return lines;
  }
};

class CliToolTest : public ::testing::Test {
 protected:
  CliToolTest()
      : source(temp.MakeDir("src")),
        target(temp.MakeDir("tgt")),
        data(temp.MakeDir("data")),
        runtime(temp.MakeDir("runtime")) {
    vw::testing::SetModeOf(runtime, 0700);
  }

  // The tool with `args`; standard output and error go to files in the temporary folder.
  vw::testing::ProgramRun Run(const std::vector<std::string>& args) const {
    vw::testing::ProgramRun run;
    run.argv = {VW_CLI_BINARY, "--data-dir", data};
    run.argv.insert(run.argv.end(), args.begin(), args.end());
    // The instance lock, and the default data folder should a command fall back to it, stay
    // in the test's folder.
    run.env = {{"XDG_RUNTIME_DIR", runtime}, {"XDG_DATA_HOME", temp / "xdg-data"}};
    if (std::getenv("ASAN_OPTIONS") == nullptr)
      run.env.push_back({"ASAN_OPTIONS", "detect_leaks=0"});
    run.outFile = temp / "out";
    run.errFile = temp / "err";
    run.timeout = std::chrono::seconds(240);
    return run;
  }
  std::unique_ptr<vw::testing::ChildProcess> Start(const std::vector<std::string>& args) const {
    return std::make_unique<vw::testing::ChildProcess>(Run(args));
  }
  static Outcome Wait(vw::testing::ChildProcess& child) {
    const vw::testing::ProgramOutcome ended = child.Wait();
    return {ended.timedOut ? -1 : ended.status, Unix(ended.out), Unix(ended.err)};
  }
  // The program's standard output and error are text streams: on Windows their lines end with
  // CR LF, read here as LF.
  static std::string Unix(std::string text) {
#ifdef _WIN32
    for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos;) text.erase(at, 1);
#endif
    return text;
  }
  Outcome Tool(const std::vector<std::string>& args) const {
    return Wait(*Start(args));
  }

  std::string Mirror() const {
    return target + kSeparator + MirrorNameOf(source);
  }
  // Sets a key of the settings section, replacing the value the tool wrote.
  void SetOption(const std::string& key, const std::string& value) {
    std::string text = ReadFile(data + "/Vaultwick.ini");
    std::size_t at = text.find("\n" + key + "=");
    if (at != std::string::npos) text.erase(at, text.find('\n', at + 1) - at);
    at = text.find("[settings]");
    ASSERT_NE(at, std::string::npos);
    text.insert(at + 10, "\n" + key + "=" + value);
    std::ofstream(data + "/Vaultwick.ini", std::ios::binary | std::ios::trunc) << text;
  }
  // Clears the first item's last-backup time, so that it is due.
  void MakeFirstItemDue() {
    std::string ini = ReadFile(data + "/Vaultwick.ini");
    const std::size_t stamp = ini.find("168:00:00||");
    ASSERT_NE(stamp, std::string::npos);
    ini.replace(stamp + 11, ini.find("||", stamp + 11) - (stamp + 11), "");
    std::ofstream(data + "/Vaultwick.ini", std::ios::binary | std::ios::trunc) << ini;
  }
  // Every file below a folder (a link too) with its content, by relative path.
  static std::map<std::string, std::string> Tree(const std::string& root) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    for (auto it = stdfs::recursive_directory_iterator(root, ec);
         !ec && it != stdfs::recursive_directory_iterator(); it.increment(ec)) {
      if (!stdfs::is_directory(it->symlink_status(ec)))
        files[it->path().lexically_relative(root).generic_string()] = ReadFile(it->path().string());
    }
    return files;
  }
  // The files below a folder, counted while a run may be writing there.
  static std::size_t CountFiles(const std::string& folder) {
    std::size_t count = 0;
    std::error_code ec;
    for (auto it = stdfs::recursive_directory_iterator(folder, ec);
         !ec && it != stdfs::recursive_directory_iterator(); it.increment(ec))
      count += !stdfs::is_directory(it->symlink_status(ec));
    return count;
  }

  vw::testing::OneCliAtATime oneCli;
  TempDir temp;
  std::string source, target, data, runtime;
};

TEST_F(CliToolTest, AddListAndRun) {
  temp.WriteFile("src/a.txt", "alpha");
  temp.WriteFile("src/sub/b.txt", "bravo");
  Outcome added = Tool({"add", source, target});
  ASSERT_EQ(added.status, 0) << added.err;
  EXPECT_THAT(added.out,
              HasSubstr("0\t" + source + "||" + target + "||Defined Interval||168:00:00||"));

  Outcome listed = Tool({"list"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.out.substr(0, 2), "0\t");

  Outcome run = Tool({"run", "0"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_THAT(run.Lines(), ElementsAre("", "--- [" + source + "] BACKUP STARTED ---",
                                       "--- skip exceptions", "--- synchronize backup",
                                       "Generating source file list [" + source + "]..",
                                       "Generating backup file list [" + Mirror() + "]..",
                                       "Checking for files to delete from backup..",
                                       "Checking for new and changed files..", "..2/2 files copied",
                                       ::testing::StartsWith("Backup ready (")));
  EXPECT_EQ(Tree(Mirror()), Tree(source));
  // A log line on standard output has the log book's form: date, blank, time, "> ".
  EXPECT_THAT(run.out.substr(0, run.out.find('\n')), ::testing::MatchesRegex(".+ .+> "));

  // "run" alone runs every item; the second item's target is missing, so one fails.
  ASSERT_EQ(Tool({"--yes", "add", source, temp / "missing"}).status, 0);
  Outcome all = Tool({"run"});
  EXPECT_EQ(all.status, 1);
  EXPECT_THAT(all.Lines(),
              Contains("Target folder [" + temp / "missing" + "] not available.. Skipping."));
}

// "tick" starts the first due item through the same run, archive included; an item backed up
// just now is not due, so the next tick only prints how long it is until the next backup.
TEST_F(CliToolTest, TickRunsTheDueItemAndArchivesIt) {
  temp.WriteFile("src/a.txt", "alpha");
  const std::string archives = temp.MakeDir("archives");
  ASSERT_EQ(Tool({"add", source, target}).status, 0);
  SetOption("autoarchive", "1");
  SetOption("autoarchivefolder", archives);
  SetOption("adddtmtoarchive", "0");
  MakeFirstItemDue();

  Outcome tick = Tool({"tick"});
  ASSERT_EQ(tick.status, 0) << tick.err << tick.out;
  EXPECT_THAT(tick.Lines(), Contains("--- [" + source + "] BACKUP STARTED ---"));
  EXPECT_EQ(Tree(Mirror()), Tree(source));
  EXPECT_THAT(tick.Lines(), Contains("Creating archive " + archives + kSeparator +
                                     MirrorNameOf(Mirror()) + ".zip.."));
  EXPECT_EQ(CountFiles(archives), 1u);

  Outcome idle = Tool({"tick"});
  EXPECT_EQ(idle.status, 0);
  EXPECT_THAT(idle.out, HasSubstr(" to backup of " + source + "."));
  EXPECT_EQ(Tool({"tick", "extra"}).status, 2);
}

// A tick whose run fails does not count the item as done: it keeps the time of its last real
// backup, so the next tick tries it again (the tool lives for one tick and holds nothing back).
TEST_F(CliToolTest, TickTriesAFailedItemAgainAtTheNextTick) {
  ASSERT_EQ(Tool({"add", source, target}).status, 0);
  MakeFirstItemDue();
  std::filesystem::remove_all(target);  // the backup drive is not there
  const std::string missing = "Target folder [" + target + "] not available.. Skipping.";
  for (int tick = 0; tick < 2; ++tick) {
    Outcome failed = Tool({"tick"});
    EXPECT_EQ(failed.status, 1) << tick;
    EXPECT_THAT(failed.Lines(), Contains(missing)) << tick;
  }
  EXPECT_THAT(ReadFile(data + "/Vaultwick.ini"), HasSubstr("168:00:00||||"));
}

// An item added with --when-target-arrives is listed with its mark; a tick while its target
// is missing waits without a run or a log line, and the tick after the drive arrives runs it.
TEST_F(CliToolTest, TickWaitsForTheTargetOfAnItemMarkedSo) {
  temp.WriteFile("src/a.txt", "alpha");
  std::filesystem::remove_all(target);
  // A missing target is what such an item expects: no question, so no --yes needed.
  Outcome added = Tool({"add", "--when-target-arrives", source, target});
  ASSERT_EQ(added.status, 0) << added.err;
  EXPECT_THAT(added.out, ::testing::Not(HasSubstr("[confirm]")));
  MakeFirstItemDue();
  EXPECT_THAT(Tool({"list"}).out,
              ::testing::EndsWith("||Defined Interval||168:00:00||||When target arrives||\n"));

  Outcome waiting = Tool({"tick"});
  EXPECT_EQ(waiting.status, 0) << waiting.err;
  EXPECT_EQ(waiting.out, "Waiting for target folder " + target + ".\n");  // no log line

  std::filesystem::create_directory(target);
  Outcome arrived = Tool({"tick"});
  ASSERT_EQ(arrived.status, 0) << arrived.err;
  EXPECT_EQ(Tree(Mirror()), Tree(source));
}

// The update commands are wired to the update check: with no server listening, the check fails.
TEST_F(CliToolTest, UpdateCommandsReportAFailedCheck) {
  std::ofstream(data + "/InternetUpdate.ini", std::ios::binary)
      << "[UpdateSettings]\nHost=127.0.0.1\nPort=1\n";
  EXPECT_EQ(Tool({"check-update"}).status, 1);
  EXPECT_EQ(Tool({"update"}).status, 1);
  EXPECT_EQ(Tool({"update", "extra"}).status, 2);
}

TEST_F(CliToolTest, UsageErrorsAndRefusedAdd) {
  EXPECT_EQ(Tool({}).status, 2);
  EXPECT_EQ(Tool({"frobnicate"}).status, 2);
  EXPECT_EQ(Tool({"--bogus", "list"}).status, 2);
  EXPECT_EQ(Tool({"add", source}).status, 2);
  EXPECT_EQ(Tool({"run", "0"}).status, 2);  // no such item
  EXPECT_EQ(Tool({"run", "x"}).status, 2);
  EXPECT_EQ(Tool({"list", "extra"}).status, 2);

  Outcome shortInterval = Tool({"add", source, target, "Defined Interval", "18:00:00"});
  EXPECT_EQ(shortInterval.status, 1);
  EXPECT_THAT(shortInterval.out, HasSubstr("[error] Invalid interval or time setting."));
  Outcome noTarget = Tool({"add", source, temp / "none"});
  EXPECT_EQ(noTarget.status, 1);
  EXPECT_THAT(noTarget.out,
              HasSubstr("[confirm] Target folder doesn't exist,\nContinue anyway? -> No"));
  EXPECT_EQ(Tool({"list"}).out, "");
}

TEST_F(CliToolTest, BoxesAreAnsweredNoUnlessYes) {
  temp.WriteFile("src/a.txt", "a");
  ASSERT_EQ(Tool({"add", source, target}).status, 0);
  SetOption("showchanged", "1");
  Outcome declined = Tool({"run", "0"});
  EXPECT_EQ(declined.status, 1);  // the run went through to its end, but nothing was backed up
  EXPECT_THAT(declined.out, HasSubstr("[changes] Changed files:\n  Directory " + Mirror() +
                                      " missing from target -> Cancel Backup"));
  EXPECT_THAT(declined.Lines(), Contains("..error(s) on checking changed files."));
  EXPECT_TRUE(Tree(Mirror()).empty());

  Outcome accepted = Tool({"--yes", "run", "0"});
  EXPECT_EQ(accepted.status, 0);
  EXPECT_EQ(ReadFile(Mirror() + "/a.txt"), "a");
}

// Only a run that succeeded exits 0: a declined prompt or a missing archive folder do not.
TEST_F(CliToolTest, ExitStatusTellsWhetherTheRunSucceeded) {
  temp.WriteFile("src/a.txt", "a");
  ASSERT_EQ(Tool({"add", source, target}).status, 0);
  SetOption("promptbefore", "1");
  EXPECT_EQ(Tool({"run", "0"}).status, 1);
  Outcome accepted = Tool({"--yes", "run", "0"});
  EXPECT_EQ(accepted.status, 0) << accepted.out;

  SetOption("autoarchive", "1");
  SetOption("autoarchivefolder", temp / "no-archives");
  Outcome archiveless = Tool({"--yes", "run", "0"});
  EXPECT_EQ(archiveless.status, 1);
  EXPECT_THAT(archiveless.Lines(),
              Contains("Archive folder doesn't exist " + temp / "no-archives"));
}

TEST_F(CliToolTest, LogFileWhenSaveLogIsOn) {
  temp.WriteFile("src/a.txt", "a");
  ASSERT_EQ(Tool({"add", source, target}).status, 0);
  SetOption("savelog", "1");
  Outcome run = Tool({"run", "0"});
  ASSERT_EQ(run.status, 0);
  std::string file = ReadFile(data + "/Vaultwick.log");
  std::string out = run.out;
  for (std::size_t at = 0; (at = out.find('\n', at)) != std::string::npos; at += 2)
    out.replace(at, 1, "\r\n");
  EXPECT_EQ(file, out);  // the same lines, ended by CR LF
}

TEST_F(CliToolTest, SecondInstanceIsRefused) {
  Outcome refused;
  {
    const InstanceLockHeld lock(runtime);
    ASSERT_TRUE(lock.Held());
    refused = Tool({"list"});
  }
  EXPECT_EQ(refused.status, 3);
  EXPECT_THAT(refused.err, HasSubstr("another instance"));
  EXPECT_EQ(Tool({"list"}).status, 0);
}

TEST_F(CliToolTest, UsageErrorsNameTheirCause) {
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--bogus", "list"}, "unknown option --bogus"},
      {{"-x", "list"}, "unknown option -x"},
      {{"frobnicate"}, "unknown command frobnicate"},
      {{"help", "frobnicate"}, "unknown command frobnicate"},
      {{"help", "run", "tick"}, "help takes at most one command"},
      // An empty folder name must not stand for the default data folder.
      {{"--data-dir=", "list"}, "--data-dir needs a folder"},
      {{"--data-dir", "", "list"}, "--data-dir needs a folder"},
      {{"--data-dir"}, "--data-dir needs a folder"},
  };
  for (const auto& [args, message] : cases) {
    Outcome o = Tool(args);
    EXPECT_EQ(o.status, 2) << args[0];
    EXPECT_EQ(o.out, "") << args[0];
    EXPECT_EQ(o.err.substr(0, o.err.find('\n')), "vaultwick-cli: " + message);
    EXPECT_THAT(o.err, HasSubstr("Try 'vaultwick-cli --help'"));
  }
  EXPECT_FALSE(std::filesystem::exists(temp / "xdg-data"));
}

// Help and version answer while another instance holds the lock, and open no data folder.
TEST_F(CliToolTest, HelpAndVersionTakeNeitherLockNorDataFolder) {
  const InstanceLockHeld lock(runtime);
  ASSERT_TRUE(lock.Held());
  // The first line printed, as a pattern.
  const std::string usage = R"(usage: vaultwick-cli \[--data-dir DIR\] \[--yes\] )";
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--help"}, usage + R"(COMMAND \[ARGUMENTS\])"},
      {{"-h"}, usage + R"(COMMAND \[ARGUMENTS\])"},
      {{"help"}, usage + R"(COMMAND \[ARGUMENTS\])"},
      {{"--yes", "help", "run"}, usage + R"(run \[N\])"},
      {{"help", "help"}, usage + R"(help \[COMMAND\])"},
      {{"--version"}, R"(vaultwick-cli \d+\.\d+\.\d+ \(build \d+\))"},
  };
  const std::string unused = temp / "unused";
  for (const auto& [args, firstLine] : cases) {
    std::vector<std::string> all = {"--data-dir", unused};
    all.insert(all.end(), args.begin(), args.end());
    Outcome o = Tool(all);
    EXPECT_EQ(o.status, 0) << args[0] << o.err;
    EXPECT_TRUE(std::regex_match(o.out.substr(0, o.out.find('\n')), std::regex(firstLine)))
        << o.out;
    EXPECT_EQ(o.err, "");
  }
  EXPECT_FALSE(std::filesystem::exists(unused));
}

// The manual page lists the same commands and options as --help, in the same order and with
// the same arguments.
TEST_F(CliToolTest, ManualPageAgreesWithHelp) {
  const std::string help = Tool({"--help"}).out;
  const std::string page = ReadFile(VW_SOURCE_DIR "/docs/man/vaultwick-cli.1.in");
  // The first column of the lines below "heading:" in the help.
  auto helpColumn = [&](const std::string& heading) {
    std::vector<std::string> column;
    std::istringstream lines(help.substr(help.find("\n" + heading + ":\n") + heading.size() + 3));
    for (std::string line; std::getline(lines, line) && !line.empty();)
      column.push_back(line.substr(2, line.find("  ", 2) - 2));
    return column;
  };
  // The tag of each .TP paragraph of a section, without its font changes.
  auto pageTags = [&](const std::string& section) {
    std::vector<std::string> tags;
    const std::size_t begin = page.find("\n.SH " + section + "\n");
    const std::size_t end = page.find("\n.SH ", begin + 1);
    std::istringstream lines(page.substr(begin, end - begin));
    for (std::string line; std::getline(lines, line);) {
      if (line != ".TP" || !std::getline(lines, line)) continue;
      line = std::regex_replace(line, std::regex(R"(\\f[BIRP])"), "");
      tags.push_back(std::regex_replace(line, std::regex(R"(\\-)"), "-"));
    }
    return tags;
  };
  EXPECT_EQ(pageTags("COMMANDS"), helpColumn("commands"));
  EXPECT_EQ(pageTags("OPTIONS"), helpColumn("options"));
  EXPECT_THAT(helpColumn("commands"),
              Contains("add SOURCE TARGET [TYPE [INTERVAL]] [--when-target-arrives]"));
}

class CliInterruptTest : public CliToolTest {
 protected:
  void SetUp() override {
    for (int d = 0; d < 30; ++d)
      for (int f = 0; f < 100; ++f)
        temp.WriteFile("src/d" + std::to_string(d) + "/f" + std::to_string(f),
                       std::string(100 + f, 'a' + d % 26));
    ASSERT_EQ(Tool({"add", source, target}).status, 0);
  }
  // Waits until the run has copied something.
  void UntilSomethingIsCopied() const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (CountFiles(Mirror()) < 20 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
#ifndef _WIN32
  // Then sends the signal.
  Outcome InterruptWith(int signal) {
    std::vector<std::string> all = {VW_CLI_BINARY, "--data-dir", data, "run", "0"};
    pid_t child = vw::testing::StartWithOutputFiles(all, temp / "out", temp / "err", [&] {
      setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
      setenv("XDG_DATA_HOME", (temp / "xdg-data").c_str(), 1);
      setenv("ASAN_OPTIONS", "detect_leaks=0", 0);
    });
    UntilSomethingIsCopied();
    kill(child, signal);
    Outcome o;
    int status = 0;
    waitpid(child, &status, 0);
    o.status = vw::testing::ShellStatus(status);
    o.out = ReadFile(temp / "out");
    o.err = ReadFile(temp / "err");
    return o;
  }
#endif
};

TEST_F(CliInterruptTest, TermActsAsAbort) {
#ifdef _WIN32
  GTEST_SKIP() << "no SIGTERM on Windows: a console program is stopped by a console event, "
                  "which a program started without a console never gets";
#else
  Outcome stopped = InterruptWith(SIGTERM);
  EXPECT_EQ(stopped.status, 1);
  std::vector<std::string> lines = stopped.Lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "..copy interrupted by user.");
  EXPECT_THAT(lines.back(), ::testing::StartsWith("Backup ready ("));
  EXPECT_LT(Tree(Mirror()).size(), Tree(source).size());

  ASSERT_EQ(Tool({"run"}).status, 0);
  EXPECT_EQ(Tree(Mirror()), Tree(source));
#endif
}

TEST_F(CliInterruptTest, KilledRunIsRepairedByTheNext) {
  const std::unique_ptr<vw::testing::ChildProcess> run = Start({"run", "0"});
  UntilSomethingIsCopied();
  run->Kill();
  Outcome killed = Wait(*run);
#ifdef _WIN32
  EXPECT_EQ(killed.status, 1);  // TerminateProcess's exit code
#else
  EXPECT_EQ(killed.status, 128 + SIGKILL);
#endif
  Outcome next = Tool({"run", "0"});
  ASSERT_EQ(next.status, 0) << next.out;
  EXPECT_EQ(Tree(Mirror()), Tree(source));  // no partial files, no leftovers
}

}  // namespace
}  // namespace vw
