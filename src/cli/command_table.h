#pragma once
// The subcommands of vaultwick-cli and the help text built from them: the help and the usage
// a usage error prints come from this table, and a test holds the manual page's command
// list to the help.

#include <cstdio>
#include <string_view>

#include "cli/cli_context.h"

namespace vw::cli {

// A new subcommand is one entry in the table and one function taking the context.
struct CommandEntry {
  const char* name;
  const char* arguments;  // after the name, as the usage line shows them
  const char* summary;    // the one line --help shows
  const char* details;    // further lines for "help COMMAND"; may be empty
  // Null for "help", which is answered before the data folder is opened or the lock taken.
  int (*run)(CliContext&);
};

const CommandEntry* FindCommand(std::string_view name);

// The two usage lines a usage error shows.
void PrintUsageLines(std::FILE* out);
// The whole help: usage, one line per command, the options and the exit statuses.
void PrintUsage(std::FILE* out);
// One command's usage line, summary and details.
void PrintCommandHelp(std::FILE* out, const CommandEntry& command);

}  // namespace vw::cli
