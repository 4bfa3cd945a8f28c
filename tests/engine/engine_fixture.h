#pragma once
// The engine fixture with the POSIX helpers the Linux suites use to shape their trees.

#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "common/as_nobody.h"
#include "engine_run_fixture.h"

namespace vw::testing {

inline void SetMtime(const std::string& path, time_t seconds, long nanoseconds = 0) {
  struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

inline struct stat StatOf(const std::string& path) {
  struct stat st {};
  lstat(path.c_str(), &st);
  return st;
}

// Makes a chain of 200-character folders below `root`, longer than `minBytes` in all, with the
// file "deep.txt" ("deep") at its bottom; descriptor-relative, as paths that long cannot be
// used. Returns the name of the first folder (to remove the tree by descriptors), or "" when
// the tree could not be made.
inline std::string MakeDeepTree(const std::string& root, std::size_t minBytes) {
  const std::string name(200, 'd');
  int fd = open(root.c_str(), O_PATH | O_DIRECTORY);
  for (std::size_t depth = 0; fd >= 0 && depth * 201 < minBytes; ++depth) {
    int next =
        mkdirat(fd, name.c_str(), 0700) == 0 ? openat(fd, name.c_str(), O_PATH | O_DIRECTORY) : -1;
    close(fd);
    fd = next;
  }
  if (fd < 0) return "";
  int file = openat(fd, "deep.txt", O_WRONLY | O_CREAT, 0600);
  close(fd);
  if (file < 0) return "";
  const bool written = write(file, "deep", 4) == 4;
  close(file);
  return written ? name : "";
}

}  // namespace vw::testing
