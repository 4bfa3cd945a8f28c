#pragma once
// Runs the real minisign tool for tests: a passwordless key pair and detached signatures.

#include <string>
#include <vector>

namespace vw::testing {

// Runs `argv` (searched on PATH, no shell) with stdin from /dev/null; returns its exit code.
// Under wine the host's program runs, with the host's paths; -1 on Windows without wine.
int RunTool(const std::vector<std::string>& argv);

struct MinisignKey {
  std::string publicKeyFile;
  std::string secretKeyFile;
  std::string publicKeyLine;  // the base64 line, as the build-time setting holds it
};

// Makes a key pair in `folder` named `name`.pub / `name`.key; throws when the tool fails.
MinisignKey MakeMinisignKey(const std::string& folder, const std::string& name);
// Writes `file`.minisig (or `signatureFile`); prehashed unless `legacy`.
void MinisignSign(const MinisignKey& key, const std::string& file,
                  const std::string& trustedComment, bool legacy = false,
                  const std::string& signatureFile = "");

}  // namespace vw::testing
