/*
 * Runs the update check for a terminal. TerminalUpdateHost answers the UpdateWorkflow's callbacks:
 * log lines and information go to `out`, error boxes to `err`, and questions are answered from the
 * options' yes flag. SettingsFor loads the update settings from the data folder, and KeyFor picks
 * the signature key. Each command builds a host and a workflow, passes the abort flag, runs the
 * check and maps the result to exit status 0 or 1. The overloads that take a folder and yes flag
 * run with no abort flag, the default open command and the build-time key.
 */
#include "cli/update_command.h"

#include <vector>

#include "cli/open_command.h"
#include "update/update_host.h"
#include "update/update_settings.h"
#include "update/update_workflow.h"
#include "util/paths.h"
#include "util/text.h"
#include "vaultwick/version.h"

namespace vw::cli {
namespace {

// Box texts break lines with "\r"; a terminal wants "\n". The change notes come from the
// server unsigned: every other control character (escape sequences, C1 controls) becomes "?"
// so that no server can drive the terminal.
std::string TerminalText(const std::string& text) {
  // Example: "a\r\nb\r" gives 'a', then "\r\n" as one '\n', then 'b', then '\n'. The trailing
  // newline is dropped, so the result is "a\nb".
  std::u32string result;
  const std::u32string codes = Utf8ToU32(text);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const char32_t c = codes[i];
    if (c == U'\r') {
      result.push_back(U'\n');
      if (i + 1 < codes.size() && codes[i + 1] == U'\n') ++i;
    } else if ((c < 0x20 && c != U'\n' && c != U'\t') || (c >= 0x7F && c <= 0x9F)) {
      result.push_back(U'?');
    } else {
      result.push_back(c);
    }
  }
  while (!result.empty() && result.back() == U'\n') result.pop_back();
  return U32ToUtf8(result);
}

// Holds references to the options and both streams, so all three must outlive the host. Each Run
// function keeps them for the length of its call.
class TerminalUpdateHost : public UpdateHost {
 public:
  TerminalUpdateHost(const UpdateCommandOptions& options, std::ostream& out, std::ostream& err)
      : options_(options), out_(out), err_(err) {}

  // Lines already written to a terminal cannot be taken back, so clearing does nothing.
  void ClearUpdateLog() override {}
  void AppendUpdateLogLine(const std::string& line) override { out_ << line << "\n" << std::flush; }
  // The question is echoed with the answer given, so a transcript shows what was decided without
  // anyone answering.
  bool Confirm(const std::string& text) override {
    out_ << TerminalText(text) << " " << (options_.yes ? "Yes" : "No") << "\n";
    return options_.yes;
  }
  void ShowError(const std::string& text) override { err_ << TerminalText(text) << "\n"; }
  void ShowInformation(const std::string& text) override { out_ << TerminalText(text) << "\n"; }
  bool OpenFile(const std::string& file, const std::string&) override {
    return RunOpenCommand(options_.openCommand, file);
  }
  bool OpenFolder(const std::string& folder) override {
    return RunOpenCommand(options_.openCommand, folder);
  }
  // Does nothing, so the command returns its exit status as usual.
  void TerminateApplication() override {}

 private:
  const UpdateCommandOptions& options_;
  std::ostream& out_;
  std::ostream& err_;
};

UpdateSettings SettingsFor(const UpdateCommandOptions& options) {
  VersionRecord version;
  GetFileVersion(version);
  std::string folder = options.dataFolder;
  // An empty folder means the per-user data folder, found from the executable's path.
  if (folder.empty()) folder = DataFolderPath(ExecutablePath(), "", true, false);
  return LoadUpdateSettings(folder, version);
}

std::string KeyFor(const UpdateCommandOptions& options) {
  return options.publicKey.empty() ? std::string(build::kUpdatePublicKey) : options.publicKey;
}

}  // namespace

int RunCheckUpdateCommand(const UpdateCommandOptions& options, std::ostream& out,
                          std::ostream& err) {
  TerminalUpdateHost host(options, out, err);
  UpdateWorkflow workflow(host, SettingsFor(options), KeyFor(options));
  workflow.SetAbortFlag(options.abort);
  const Result<bool> available = workflow.UpdateAvailable();
  if (!available.ok()) err << available.error() << "\n";
  // 0 only when the check worked and found a newer build; a failed check prints its error and
  // gives 1.
  return available.ok() && available.value() ? 0 : 1;
}

int RunUpdateCommand(const UpdateCommandOptions& options, std::ostream& out, std::ostream& err) {
  TerminalUpdateHost host(options, out, err);
  UpdateWorkflow workflow(host, SettingsFor(options), KeyFor(options));
  workflow.SetAbortFlag(options.abort);
  workflow.WindowActivated();  // a transport error shows as an error box, on `err`
  // Only these three outcomes count as success; any other outcome, an interrupted run among them,
  // gives 1.
  switch (workflow.LastOutcome()) {
    case UpdateOutcome::NoUpdate:
    case UpdateOutcome::Saved:
    case UpdateOutcome::InstallerStarted:
      return 0;
    default:
      return 1;
  }
}

// Runs without an abort flag and with the default open command and build-time key.
int RunCheckUpdateCommand(const std::string& dataFolder, bool yes, std::ostream& out,
                          std::ostream& err) {
  UpdateCommandOptions options;
  options.dataFolder = dataFolder;
  options.yes = yes;
  return RunCheckUpdateCommand(options, out, err);
}

int RunUpdateCommand(const std::string& dataFolder, bool yes, std::ostream& out,
                     std::ostream& err) {
  UpdateCommandOptions options;
  options.dataFolder = dataFolder;
  options.yes = yes;
  return RunUpdateCommand(options, out, err);
}

}  // namespace vw::cli
