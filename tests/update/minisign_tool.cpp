#include "minisign_tool.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <fstream>
#include <stdexcept>

extern char** environ;

namespace vw::testing {

int RunTool(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

MinisignKey MakeMinisignKey(const std::string& folder, const std::string& name) {
  MinisignKey key{folder + "/" + name + ".pub", folder + "/" + name + ".key", ""};
  if (RunTool({"minisign", "-G", "-W", "-p", key.publicKeyFile, "-s", key.secretKeyFile}) != 0)
    throw std::runtime_error("minisign -G failed");
  std::ifstream in(key.publicKeyFile);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty() && line.rfind("untrusted comment:", 0) != 0) key.publicKeyLine = line;
  return key;
}

void MinisignSign(const MinisignKey& key, const std::string& file,
                  const std::string& trustedComment, bool legacy,
                  const std::string& signatureFile) {
  std::vector<std::string> argv{"minisign", "-S", "-s", key.secretKeyFile,
                                "-m",       file, "-t", trustedComment};
  if (legacy) argv.push_back("-l");
  if (!signatureFile.empty()) {
    argv.push_back("-x");
    argv.push_back(signatureFile);
  }
  if (RunTool(argv) != 0) throw std::runtime_error("minisign -S failed");
}

}  // namespace vw::testing
