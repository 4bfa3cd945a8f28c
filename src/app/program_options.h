#pragma once
// The desktop program's own command-line options: --help (-h) and --version. They are
// answered on standard output before Qt starts and before the instance lock is taken, so
// they work without a display and while another copy runs. Everything else on the command
// line is left to Qt.

#include <optional>

namespace vw::app {

// The exit status when the command line asked for help or the version (after printing
// it); nothing when the program should start.
std::optional<int> AnswerInformationOption(int argc, char** argv);

}  // namespace vw::app
