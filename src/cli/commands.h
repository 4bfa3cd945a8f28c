#pragma once
// The subcommands of vaultwick-cli; each returns the process's exit status.

#include "cli/cli_context.h"

namespace vw::cli {

int ListCommand(CliContext& context);           // list
int AddCommand(CliContext& context);            // add SOURCE TARGET [TYPE [INTERVAL]]
int RunCommand(CliContext& context);            // run [N]
int SchedulerTickCommand(CliContext& context);  // tick
int CheckUpdateCommand(CliContext& context);    // check-update
int UpdateCommand(CliContext& context);         // update
int VersionsCommand(CliContext& context);       // versions N [PATH]
int RestoreCommand(CliContext& context);        // restore N PATH [--at TIME] [--to DIR] [--force]
// exclude-folders [MASK... | --none]
int ExcludeFoldersCommand(CliContext& context);

}  // namespace vw::cli
