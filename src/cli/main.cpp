// vaultwick-cli: runs the backup items headless, for scripts, cron and benchmarks.
//   vaultwick-cli [--data-dir DIR] [--yes] COMMAND [ARGUMENTS]   (see command_table.cpp)
//   vaultwick-cli --help | --version | help [COMMAND]
// Exit status: 0 every run succeeded, 1 a run did not (or was interrupted), 2 usage error,
// 3 another instance holds the instance lock.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "cli/cli_context.h"
#include "cli/cli_host.h"
#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/process_setup.h"
#include "cli/settings_report.h"
#include "desktop/process_limit.h"
#include "desktop/system_settings.h"
#include "engine/backup_read_capability.h"
#include "util/paths.h"
#include "util/process_locale.h"
#include "util/program_version.h"

namespace vw::cli {
namespace {

// Lives as long as the process: the signal thread may still hold it at exit.
RunState& ProcessRunState() {
  static RunState* state = new RunState;
  return *state;
}

// "help [COMMAND]": answered without the data folder or the instance lock.
int HelpCommand(const std::vector<std::string>& args) {
  if (args.empty()) {
    PrintUsage(stdout);
    return kExitOk;
  }
  if (args.size() > 1) return UsageError("help takes at most one command");
  const CommandEntry* command = FindCommand(args[0]);
  if (!command) return UsageError("unknown command " + args[0]);
  PrintCommandHelp(stdout, *command);
  return kExitOk;
}

}  // namespace

int Main(int argc, char** argv) {
  SetUpProcessLocale();  // as the desktop program's, so each reads the other's dates
  PrepareStopRequests();

  std::string dataDir;
  bool yes = false;
  std::vector<std::string> words;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    // Options come before the command; everything from the command on is its own.
    const bool option = words.empty() && !arg.empty() && arg[0] == '-';
    if (!option) {
      words.push_back(arg);
    } else if (arg == "--data-dir") {
      // An empty name would quietly stand for the default folder.
      if (++i >= argc || argv[i][0] == '\0') return UsageError("--data-dir needs a folder");
      dataDir = argv[i];
    } else if (arg.rfind("--data-dir=", 0) == 0) {
      dataDir = arg.substr(11);
      if (dataDir.empty()) return UsageError("--data-dir needs a folder");
    } else if (arg == "--yes" || arg == "-y") {
      yes = true;
    } else if (arg == "--help" || arg == "-h") {
      PrintUsage(stdout);
      return kExitOk;
    } else if (arg == "--version") {
      std::fputs(ProgramVersionText("vaultwick-cli").c_str(), stdout);
      return kExitOk;
    } else {
      return UsageError("unknown option " + arg);
    }
  }
  if (words.empty()) return UsageError("no command given");
  const CommandEntry* command = FindCommand(words[0]);
  if (!command) return UsageError("unknown command " + words[0]);
  const std::vector<std::string> args(words.begin() + 1, words.end());
  if (!command->run) return HelpCommand(args);

  // The same lock as the desktop program's: one of them works on the settings at a time.
  SingleInstanceLock instance("VaultwickInstance");
  if (instance.HeldByAnother()) {
    if (!instance.Failure().empty()) {
      std::fprintf(stderr, "vaultwick-cli: cannot take the instance lock (%s).\n",
                   instance.Failure().c_str());
      return kExitFailed;
    }
    std::fprintf(stderr, "vaultwick-cli: another instance of Vaultwick is running.\n");
    return kExitLocked;
  }

  const std::string dataFolder = ChooseDataFolder(ExecutablePath(), dataDir);
  Settings settings;
  SettingsStore store(dataFolder);
  if (const int status = ReportSettingsFile(store); status != kExitOk) return status;
  store.LoadSettings(settings);
  // The file is read again for the settings: a read that fails now would run on the defaults.
  if (const Status& load = store.LastLoad(); !load.ok()) {
    std::fprintf(stderr, "vaultwick-cli: Cannot use the settings file %s: %s\n",
                 store.SettingsFilePath().c_str(), load.error().c_str());
    return kExitFailed;
  }
  ApplySystemSettings(settings);
  LogBook log(settings, dataFolder);
  CliHost host(yes, ErrorOutputIsTerminal());
  log.SetSink([&host](const std::string& line) { host.PrintLogLine(line); });
  RunState& state = ProcessRunState();
  WatchStopRequests(state);
  // Without it, a file the user cannot read is reported by the run like any unreadable one.
  (void)EnableBackupReadCapability();
  RaiseDescriptorLimit();

  CliContext context{dataFolder, settings, store, log, host, state, yes, args};
  return command->run(context);
}

}  // namespace vw::cli

int main(int argc, char** argv) {
  return vw::cli::Main(argc, argv);
}
