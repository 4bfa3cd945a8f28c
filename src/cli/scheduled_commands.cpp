// The tool's tick, check-update and update subcommands, on the shared command context.
#include <iostream>

#include "cli/backup_session.h"
#include "cli/commands.h"
#include "cli/tick_command.h"
#include "cli/update_command.h"

namespace vw::cli {
namespace {

// SIGINT and SIGTERM set the run state's abort, which ends an update check at once.
UpdateCommandOptions UpdateOptions(const CliContext& context) {
  UpdateCommandOptions options;
  options.dataFolder = context.dataFolder;
  options.yes = context.yes;
  options.abort = &context.state.abort;
  return options;
}

}  // namespace

int SchedulerTickCommand(CliContext& context) {
  if (!context.args.empty()) return UsageError("tick takes no arguments");
  BackupSession session(context);
  return TickCommand(
      context.settings, context.host, context.state,
      [&](const std::string& name, const std::string& source, const std::string& target) {
        return session.engine().Run(name, source, target);
      },
      std::cout);
}

int CheckUpdateCommand(CliContext& context) {
  if (!context.args.empty()) return UsageError("check-update takes no arguments");
  return RunCheckUpdateCommand(UpdateOptions(context), std::cout, std::cerr);
}

int UpdateCommand(CliContext& context) {
  if (!context.args.empty()) return UsageError("update takes no arguments");
  return RunUpdateCommand(UpdateOptions(context), std::cout, std::cerr);
}

}  // namespace vw::cli
