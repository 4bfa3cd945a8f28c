#pragma once
// Starts a program the way a script or the scheduler does: a child process whose standard
// output and error go to files the test reads afterwards. fork/exec on POSIX, CreateProcessW
// on Windows (and so under wine), behind one interface.

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <sys/types.h>

#include <functional>
#endif

namespace vw::testing {

struct ProgramRun {
  std::vector<std::string> argv;  // the program first
  // Set (or, without a value, removed) in the child's environment, on top of ours.
  std::vector<std::pair<std::string, std::optional<std::string>>> env;
  std::string outFile;  // standard output and error go here ("" for nowhere)
  std::string errFile;
  std::chrono::milliseconds timeout{60000};  // then the child is killed
};

struct ProgramOutcome {
  bool started = false;
  bool timedOut = false;
  // The exit code; on POSIX 128 plus the signal that ended it, as a shell reports it.
  int status = -1;
  std::string out;  // the files' contents afterwards
  std::string err;
};

// A started program; killed and waited for when dropped while it runs.
class ChildProcess {
 public:
  explicit ChildProcess(const ProgramRun& run);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool Started() const;
  // Waits for the end, up to the run's time-out from the start; then kills it.
  ProgramOutcome Wait();
  // Ends it at once, like a crash: nothing of it runs any more.
  void Kill();

 private:
  ProgramRun run_;
  std::chrono::steady_clock::time_point started_;
#ifdef _WIN32
  void* process_ = nullptr;  // HANDLE
#else
  pid_t pid_ = -1;
#endif
  bool ended_ = false;
  int status_ = -1;
};

// Runs the program to its end (or its time-out).
ProgramOutcome RunProgram(const ProgramRun& run);

// The path of `fileName` in the folder of the running test program.
std::string BesideThisProgram(const std::string& fileName);

#ifndef _WIN32
// Starts `argv` (the program first); `prepare` runs in the child before the program
// (environment, limits, signals).
pid_t StartWithOutputFiles(std::vector<std::string> argv, const std::string& out,
                           const std::string& err, const std::function<void()>& prepare = {});

// The status as a shell reports it: the exit code, or 128 plus the signal that ended it.
int ShellStatus(int waitStatus);
#endif

}  // namespace vw::testing
