/*
 * Answers --help/-h and --version by printing to standard output and returning exit status 0; any
 * other command line returns nothing, so the program goes on to start. Arguments are scanned from
 * argv[1] and the first of these options found wins; unknown arguments are skipped without
 * complaint.
 */
#include "app/program_options.h"

#include <cstdio>
#include <string_view>

#include "util/program_version.h"

namespace vw::app {

std::optional<int> AnswerInformationOption(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(
          "usage: vaultwick [--help | --version]\n"
          "The desktop program of Vaultwick: backup items mirrored into their target folders\n"
          "on a schedule, from a window and an icon in the notification area.\n"
          "It reads no other options; Qt's own (such as -platform) are passed to Qt.\n"
          "\n"
          "  -h, --help  print this help\n"
          "  --version   print the version and build\n"
          "\n"
          "The headless tool is vaultwick-cli. See vaultwick(1).\n",
          stdout);
      return 0;
    }
    if (arg == "--version") {
      std::fputs(ProgramVersionText("vaultwick").c_str(), stdout);
      return 0;
    }
  }
  return std::nullopt;
}

}  // namespace vw::app
