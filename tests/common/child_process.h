#pragma once
// Starts a program the way a script or the scheduler does: a child process whose standard
// output and error go to files the test reads afterwards.

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace vw::testing {

// Starts `argv` (the program first); `prepare` runs in the child before the program
// (environment, limits, signals).
pid_t StartWithOutputFiles(std::vector<std::string> argv, const std::string& out,
                           const std::string& err, const std::function<void()>& prepare = {});

// The status as a shell reports it: the exit code, or 128 plus the signal that ended it.
int ShellStatus(int waitStatus);

}  // namespace vw::testing
