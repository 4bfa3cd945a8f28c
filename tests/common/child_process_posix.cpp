/*
 * ChildProcess forks the program through StartWithOutputFiles and applies the run's environment
 * changes in the child before the exec. Wait then polls without blocking until the child ends or
 * the time-out counted from the start passes; in that case it kills and reaps it. The result is
 * kept in `ended_` and `status_`, so a later Wait or the destructor does not reap a second time.
 * The output files are read back once the child is gone.
 */
#include "common/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace vw::testing {
namespace {

std::string Contents(const std::string& path) {
  if (path.empty()) return {};
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Redirect(const std::string& path, int to) {
  // An empty path sends the stream to /dev/null. If the file cannot be opened, the child keeps the
  // parent's stream.
  const int fd =
      open(path.empty() ? "/dev/null" : path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd >= 0) dup2(fd, to);
}

}  // namespace

ChildProcess::ChildProcess(const ProgramRun& run) : run_(run) {
  started_ = std::chrono::steady_clock::now();
  // The lambda runs only in the forked child, which has its own copy of memory, so `setenv` and
  // `unsetenv` change the child's environment alone.
  pid_ = StartWithOutputFiles(run_.argv, run_.outFile, run_.errFile, [&] {
    for (const auto& [name, value] : run_.env) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  });
}

ChildProcess::~ChildProcess() {
  if (!ended_ && pid_ > 0) {
    Kill();
    Wait();
  }
}

bool ChildProcess::Started() const {
  return pid_ > 0;
}

ProgramOutcome ChildProcess::Wait() {
  ProgramOutcome outcome;
  outcome.started = Started();
  if (!outcome.started) return outcome;
  // The deadline counts from construction, so time spent before Wait was called uses up the
  // time-out.
  const auto deadline = started_ + run_.timeout;
  int waitStatus = 0;
  while (!ended_) {
    const pid_t done = waitpid(pid_, &waitStatus, WNOHANG);
    if (done == pid_) {
      ended_ = true;
      status_ = ShellStatus(waitStatus);
    } else if (done < 0) {
      ended_ = true;
    } else if (std::chrono::steady_clock::now() >= deadline) {
      outcome.timedOut = true;
      Kill();
      // The blocking wait after SIGKILL reaps the child, so its status becomes 128 + 9 = 137.
      waitpid(pid_, &waitStatus, 0);
      ended_ = true;
      status_ = ShellStatus(waitStatus);
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  outcome.status = status_;
  outcome.out = Contents(run_.outFile);
  outcome.err = Contents(run_.errFile);
  return outcome;
}

void ChildProcess::Kill() {
  if (!ended_ && pid_ > 0) kill(pid_, SIGKILL);
}

ProgramOutcome RunProgram(const ProgramRun& run) {
  ChildProcess child(run);
  return child.Wait();
}

std::string BesideThisProgram(const std::string& fileName) {
  char self[PATH_MAX];
  // `readlink` writes no terminating zero, so its length is used, and one byte is held back. On
  // failure, the bare file name is returned.
  const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
  if (length <= 0) return fileName;
  std::string path(self, static_cast<std::size_t>(length));
  // Everything up to and including the last '/' is kept, which is the program's folder.
  return path.substr(0, path.rfind('/') + 1) + fileName;
}

pid_t StartWithOutputFiles(std::vector<std::string> argv, const std::string& out,
                           const std::string& err, const std::function<void()>& prepare) {
  const pid_t child = fork();
  if (child != 0) return child;
  // `prepare` runs before the redirection, so anything it prints still goes to the parent's
  // streams.
  if (prepare) prepare();
  Redirect(out, 1);
  Redirect(err, 2);
  std::vector<char*> args;
  for (std::string& a : argv) args.push_back(a.data());
  args.push_back(nullptr);
  execv(args[0], args.data());
  // Reached only when `execv` fails.
  _exit(127);
}

int ShellStatus(int waitStatus) {
  return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
}

}  // namespace vw::testing
