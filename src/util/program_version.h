#pragma once
// What `--version` prints for each program: its name, version and build number, and the
// update settings compiled into it, so a packager can see whether a build carries a
// publisher key.

#include <string>

#include "vaultwick/version.h"

namespace vw {

inline std::string ProgramVersionText(const std::string& program) {
  using namespace build;
  std::string text = program + " " + std::to_string(kVersionMajor) + "." +
                     std::to_string(kVersionMinor) + "." + std::to_string(kVersionRelease) +
                     " (build " + std::to_string(kVersionBuild) + ")\n";
  text += "update server " + std::string(kUpdateHost) + ":" + std::to_string(kUpdatePort) + ", ";
  text += kUpdatePublicKey[0] != '\0'
              ? "publisher key " + std::string(kUpdatePublicKey) + "\n"
              : std::string("no publisher key (every downloaded installer is refused)\n");
  return text;
}

}  // namespace vw
