#pragma once
// What every subcommand of vaultwick-cli works with: the data folder, the live settings and
// their store, the log book, the host that prints boxes and progress, the run state (whose
// abort SIGINT and SIGTERM set) and the --yes switch.

#include <string>
#include <vector>

#include "engine/run_state.h"
#include "host/host.h"
#include "logbook/log_book.h"
#include "settings/settings.h"
#include "settings/settings_store.h"

namespace vw::cli {

enum ExitStatus {
  kExitOk = 0,      // every run succeeded
  kExitFailed = 1,  // a run (or the command) did not succeed: errors, failure, interruption
  kExitUsage = 2,   // the command line could not be understood
  kExitLocked = 3,  // another instance holds the instance lock
};

struct CliContext {
  std::string dataFolder;  // ends with "/"
  Settings& settings;
  SettingsStore& store;
  LogBook& log;
  Host& host;
  RunState& state;
  bool yes = false;               // answer boxes Yes and the changes dialog Continue
  std::vector<std::string> args;  // the words after the subcommand's name
  bool interrupted() const { return state.abort; }
};

// Prints a usage error to standard error; returns kExitUsage.
int UsageError(const std::string& message);

}  // namespace vw::cli
