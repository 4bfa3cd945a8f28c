#pragma once
// The subcommands of vaultwick-cli; each returns the process's exit status.

#include "cli/cli_context.h"

namespace vw::cli {

int ListCommand(CliContext& context);     // list
int AddCommand(CliContext& context);      // add SOURCE TARGET [TYPE [INTERVAL]]
int RunCommand(CliContext& context);      // run [N]
int CliTick(CliContext& context);         // tick
int CliCheckUpdate(CliContext& context);  // check-update
int CliUpdate(CliContext& context);       // update

}  // namespace vw::cli
