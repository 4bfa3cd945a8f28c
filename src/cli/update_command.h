#pragma once
// The headless tool's update commands: "check-update" asks whether a newer build exists,
// "update" runs the full check (change notes, installer download, signature check, start or
// save). Update-log lines go to `out`; box texts too, an error box's text to `err`.

#include <atomic>
#include <ostream>
#include <string>

namespace vw::cli {

struct UpdateCommandOptions {
  std::string dataFolder;  // holds InternetUpdate.ini; "" = the per-user data folder
  bool yes = false;        // answer Yes to questions (otherwise No)
  std::string publicKey;   // the publisher's minisign key line; "" = the build-time setting
  std::string openCommand = "xdg-open";  // opens the installer or its folder
  // While true, the check ends at once (SIGINT and SIGTERM set it); null for none.
  const std::atomic<bool>* abort = nullptr;
};

// Exit code 0 when a newer build is available, 1 when not, when the check failed or was
// interrupted.
int RunCheckUpdateCommand(const std::string& dataFolder, bool yes, std::ostream& out,
                          std::ostream& err);
// Exit code 0 when the check ended well (no newer build, or the installer was saved or
// started), 1 otherwise (also when interrupted).
int RunUpdateCommand(const std::string& dataFolder, bool yes, std::ostream& out, std::ostream& err);

int RunCheckUpdateCommand(const UpdateCommandOptions& options, std::ostream& out,
                          std::ostream& err);
int RunUpdateCommand(const UpdateCommandOptions& options, std::ostream& out, std::ostream& err);

}  // namespace vw::cli
