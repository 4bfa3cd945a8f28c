#pragma once
// Makes a planted entry older than what starts next: waits until the clock that stamps file
// times (which lags the precise clock by up to one tick) has passed the entry's last change.

#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <string>

namespace vw::testing {

inline bool ClockPassed(const timespec& stamp) {
  timespec now;
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now.tv_sec > stamp.tv_sec || (now.tv_sec == stamp.tv_sec && now.tv_nsec > stamp.tv_nsec);
}

inline void WaitUntilOlder(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return;
  for (int waited = 0; waited < 2000 && !ClockPassed(st.st_ctim); ++waited) usleep(1000);
}

}  // namespace vw::testing
