/*
 * Holds the one table of subcommands and builds every help text from it. FindCommand looks a name
 * up by exact, case-sensitive match. PrintUsage lays the commands out in a column as wide as the
 * longest synopsis, and PrintCommandHelp prints one entry's usage line, summary and details.
 * UsageError prints the message and the two usage lines to standard error and returns the usage
 * exit status, so a command can return its result directly.
 */
#include "cli/command_table.h"

#include <algorithm>
#include <string>

#include "cli/commands.h"

namespace vw::cli {
namespace {

// The order here is the order of the --help list. The help entry has no function, and Main takes
// that as the sign to answer it itself before taking the instance lock.
constexpr CommandEntry kCommands[] = {
    {"list", "", "print the backup items, one numbered line each",
     "Each line holds the item's number (for \"run N\"), a tab and its row as stored:\n"
     "Source||Target||Type||Interval||Last Backup||, followed by When target arrives||\n"
     "for an item that starts when its target folder becomes available.",
     ListCommand},
    {"add", "SOURCE TARGET [TYPE [INTERVAL]] [--when-target-arrives]",
     "add a backup item and save the list",
     "TYPE is \"Defined Interval\" (the default), \"Time of the Day\" or \"Manual\"; INTERVAL is\n"
     "hours:minutes:seconds between backups (default 168:00:00) or the time of day.\n"
     "With --when-target-arrives a due item whose target folder is missing waits for it\n"
     "quietly and starts when it becomes available (a removable drive plugged in).",
     AddCommand},
    {"run", "[N]", "back up item N, or every item in list order",
     "After each run the mirror is archived and old archives are removed when the settings\n"
     "say so.",
     RunCommand},
    {"versions", "N [PATH]", "list the backup's copy of PATH and the versions kept",
     "Prints one line per copy, newest first: \"current\" or the time of the run that kept it\n"
     "(YYYY-MM-DD HHMMSS), file or folder, its size in bytes and its path in the backup.\n"
     "Without PATH: the whole backup, then every file kept.",
     VersionsCommand},
    {"restore", "N PATH [--at TIME] [--to DIR] [--force]", "copy PATH back from the backup",
     "Restores the backup's copy of PATH (a file or folder, relative to the backup; \".\" for\n"
     "all of it), or with --at the version a run kept at TIME, to the same place in the\n"
     "item's source folder or with --to into DIR. Nothing is written when a file would be\n"
     "overwritten, unless --force is given.",
     RestoreCommand},
    {"exclude-folders", "[MASK... | --none]", "print or set the folders not backed up",
     "Without arguments prints the list, one mask a line. With masks they become the list,\n"
     "saved at once; --none empties it. A mask (\"*\" and \"?\", letter case ignored)\n"
     "without a \"/\" matches a folder's name wherever it stands (node_modules), one with\n"
     "a \"/\" its path below the source folder (.local/share/Trash). Without a list in the\n"
     "settings file .cache and .local/share/Trash are left out. An excluded folder is not\n"
     "copied, and a synchronized run does not delete its copy already in the backup.",
     ExcludeFoldersCommand},
    {"tick", "", "back up the first due item (one scheduler tick)",
     "Does what the desktop program's scheduler does once a second; with no item due it\n"
     "prints the time until the next backup. The user unit vaultwick-tick.timer calls it\n"
     "every minute.",
     SchedulerTickCommand},
    {"check-update", "", "ask the update server whether a newer build exists",
     "Exit status 0 when a newer build is available, 1 when not or when the check failed.",
     CheckUpdateCommand},
    {"update", "", "fetch, verify and start or save a newer build",
     "Shows the change notes, downloads the installer and checks its signature; the\n"
     "questions on the way are answered No unless --yes is given.",
     UpdateCommand},
    {"help", "[COMMAND]", "print this help, or one command's", "", nullptr},
};

constexpr const char* kProgram = "vaultwick-cli";
constexpr const char* kCommonOptions = "[--data-dir DIR] [--yes]";

// The name, plus a space and the arguments when there are any. For example, "list" stays "list"
// and "run" becomes "run [N]".
std::string Synopsis(const CommandEntry& command) {
  std::string text = command.name;
  if (command.arguments[0] != '\0') text += std::string(" ") + command.arguments;
  return text;
}

}  // namespace

// A linear search over the table; an unknown name gives null, which Main turns into a usage error.
const CommandEntry* FindCommand(std::string_view name) {
  for (const CommandEntry& command : kCommands)
    if (name == command.name) return &command;
  return nullptr;
}

void PrintUsageLines(std::FILE* out) {
  std::fprintf(out, "usage: %s %s COMMAND [ARGUMENTS]\n", kProgram, kCommonOptions);
  std::fprintf(out, "       %s --help | --version\n", kProgram);
}

void PrintUsage(std::FILE* out) {
  PrintUsageLines(out);
  std::fprintf(out, "\ncommands:\n");
  std::size_t width = 0;
  // A first pass finds the widest synopsis, which is add's at 59 characters, so that every summary
  // starts in the same column.
  for (const CommandEntry& command : kCommands) width = std::max(width, Synopsis(command).size());
  for (const CommandEntry& command : kCommands)
    std::fprintf(out, "  %-*s  %s\n", static_cast<int>(width), Synopsis(command).c_str(),
                 command.summary);
  std::fprintf(out,
               "\noptions:\n"
               "  --data-dir DIR  use DIR as the data folder instead of ~/.local/share/vaultwick/\n"
               "  -y, --yes       answer Yes to every question and Continue to the changes list\n"
               "  -h, --help      print this help\n"
               "  --version       print the version and build\n"
               "\nexit status: 0 success, 1 a run or the command did not succeed,"
               " 2 usage error,\n"
               "             3 another instance of Vaultwick is running\n");
}

// Everything goes to standard error, so the standard output of a command that was misused stays
// empty.
int UsageError(const std::string& message) {
  std::fprintf(stderr, "vaultwick-cli: %s\n", message.c_str());
  PrintUsageLines(stderr);
  std::fprintf(stderr, "Try 'vaultwick-cli --help' for more information.\n");
  return kExitUsage;
}

void PrintCommandHelp(std::FILE* out, const CommandEntry& command) {
  std::fprintf(out, "usage: %s %s %s\n%s\n", kProgram, kCommonOptions, Synopsis(command).c_str(),
               command.summary);
  // The help entry's details are empty, so for it only the usage line and the summary are printed.
  if (command.details[0] != '\0') std::fprintf(out, "%s\n", command.details);
}

}  // namespace vw::cli
