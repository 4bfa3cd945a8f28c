#include "desktop/process_priority.h"

#include <dirent.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "util/unique_fd.h"

namespace vw {

// setpriority(PRIO_PROCESS, 0) changes only the calling thread on Linux: lower every thread
// there is, and let the threads started later inherit it.
void LowerProcessPriority(int nice) {
  std::vector<int> threads;
  if (UniqueDir dir{::opendir("/proc/self/task")}) {
    while (const dirent* entry = ::readdir(dir.get()))
      if (entry->d_name[0] != '.') threads.push_back(std::atoi(entry->d_name));
  }
  if (threads.empty()) threads.push_back(0);
  for (int tid : threads) {
    errno = 0;
    int current = ::getpriority(PRIO_PROCESS, static_cast<id_t>(tid));
    if (errno == 0 && current >= nice) continue;
    // A thread that ended meanwhile or refuses keeps its priority: the program runs on as it is.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(tid), nice);
  }
}

}  // namespace vw
