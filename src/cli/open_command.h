#pragma once
// Opening a downloaded file with the user's chosen program.

#include <string>

namespace vw::cli {

// Runs `command path` without a shell and waits for it; true when it exits with 0.
bool RunOpenCommand(const std::string& command, const std::string& path);

}  // namespace vw::cli
