/*
 * Runs the real minisign program for tests and reports its exit code. RunTool starts a program
 * with its output thrown away. On POSIX it spawns the program directly and waits for it. On
 * Windows it runs only under wine: the command line goes through the host's shell with Windows
 * paths turned into host paths, and the exit code comes back through a file. MakeMinisignKey and
 * MinisignSign build minisign command lines on RunTool and throw on any exit code but zero.
 * Signing reads the secret key file that MakeMinisignKey writes, so a key is made first.
 */
#include "minisign_tool.h"

#ifdef _WIN32
#include <chrono>
#include <thread>

#include "common/file_tools.h"
#include "common/host_shell.h"
#include "common/temp_dir.h"
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;
#endif

#include <fstream>
#include <stdexcept>

namespace vw::testing {

#ifdef _WIN32
namespace {

// The host's path of a Windows path that may not exist yet (its folder does).
std::string HostArgument(const std::string& arg) {
  // Anything not starting with a drive letter, colon and separator passes unchanged. For example,
  // "C:\k\key.pub" splits into the folder "C:\k", which HostPath converts, and the name "key.pub",
  // which is joined back on with "/".
  if (arg.size() < 3 || arg[1] != ':' || (arg[2] != '\\' && arg[2] != '/')) return arg;
  const std::size_t at = arg.find_last_of("/\\");
  const std::string folder = HostPath(arg.substr(0, at));
  // When HostPath finds no host path for the folder, the Windows argument is passed as it stands.
  return folder.empty() ? arg : folder + "/" + arg.substr(at + 1);
}

}  // namespace

// Wine starts host programs, the real minisign among them, with the host's paths. Wine reports
// a host program ended before it is, so the exit code comes back in a file renamed into place
// when whole.
int RunTool(const std::vector<std::string>& argv) {
  // Without wine there is no host program to run.
  if (!UnderWine()) return -1;
  TempDir scratch;
  const std::string status = scratch / "status";
  std::string script;
  for (const std::string& arg : argv) script += ShellQuoted(HostArgument(arg)) + " ";
  const std::string hostStatus = HostArgument(status);
  // `echo $?` writes the tool's status to a ".new" file, and `mv` renames it into place. The
  // status file therefore appears only once it is whole.
  script += "</dev/null >/dev/null 2>&1; echo $? >" + ShellQuoted(hostStatus + ".new") + " && mv " +
            ShellQuoted(hostStatus + ".new") + " " + ShellQuoted(hostStatus);
  RunHostShell(script);
  // The status file is polled up to 6000 times at 10 ms, about 60 s in all.
  for (int waited = 0; waited < 6000 && !Exists(status); ++waited)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  const std::string code = ReadFile(status);
  // A missing or empty status file gives -1. Otherwise std::stoi reads the leading number, so
  // "0\n" gives 0.
  return code.empty() ? -1 : std::stoi(code);
}
#else
int RunTool(const std::vector<std::string>& argv) {
  std::vector<char*> args;
  // posix_spawnp takes non-const pointers. The strings in `argv` outlive the call, so the pointers
  // stay valid.
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Stdin and stdout both point at /dev/null. Stderr is inherited from the test.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  // A child ended by a signal, or a failed wait, counts as -1 rather than an exit code.
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}
#endif

MinisignKey MakeMinisignKey(const std::string& folder, const std::string& name) {
  // The key line stays empty until it is read back from the public key file below.
  MinisignKey key{folder + "/" + name + ".pub", folder + "/" + name + ".key", ""};
  if (RunTool({"minisign", "-G", "-W", "-p", key.publicKeyFile, "-s", key.secretKeyFile}) != 0)
    throw std::runtime_error("minisign -G failed");
  std::ifstream in(key.publicKeyFile);
  std::string line;
  // Keeps the last non-empty line that is not an "untrusted comment:" line, which is the base64
  // key line.
  while (std::getline(in, line))
    if (!line.empty() && line.rfind("untrusted comment:", 0) != 0) key.publicKeyLine = line;
  return key;
}

void MinisignSign(const MinisignKey& key, const std::string& file,
                  const std::string& trustedComment, bool legacy,
                  const std::string& signatureFile) {
  std::vector<std::string> argv{"minisign", "-S", "-s", key.secretKeyFile,
                                "-m",       file, "-t", trustedComment};
  // The "-l" flag asks for the legacy, non-prehashed signature.
  if (legacy) argv.push_back("-l");
  // With no `signatureFile`, no "-x" is passed, and minisign writes `file`.minisig.
  if (!signatureFile.empty()) {
    argv.push_back("-x");
    argv.push_back(signatureFile);
  }
  if (RunTool(argv) != 0) throw std::runtime_error("minisign -S failed");
}

}  // namespace vw::testing
