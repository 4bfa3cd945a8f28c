#pragma once
// Makes a planted entry older than what starts next: waits until the clock that stamps file
// times (which lags the precise clock by up to one tick) has passed the entry's last change.

#include <time.h>
#include <unistd.h>

#include <string>

#include "common/file_tools.h"

namespace vw::testing {

inline bool ClockPassed(const timespec& stamp) {
  timespec now;
  clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return now.tv_sec > stamp.tv_sec || (now.tv_sec == stamp.tv_sec && now.tv_nsec > stamp.tv_nsec);
}

inline void WaitUntilOlder(const std::string& path) {
  if (!Exists(path)) return;
  const fs::FileStat st = StatOf(path);
  for (int waited = 0; waited < 2000 && !ClockPassed(st.st_ctim); ++waited) usleep(1000);
}

}  // namespace vw::testing
