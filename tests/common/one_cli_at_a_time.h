#pragma once
// On Windows the program's single-instance lock is one named mutex for the whole log-on
// session, so suites that run vaultwick-cli.exe side by side (ctest -j) would refuse each
// other's runs: each of their tests holds this test-only mutex while it runs the program. On
// Linux every test gives the program a lock folder of its own (XDG_RUNTIME_DIR): nothing to do.

#ifdef _WIN32
#include <windows.h>
#endif

namespace vw::testing {

class OneCliAtATime {
 public:
#ifdef _WIN32
  OneCliAtATime() : mutex_(::CreateMutexW(nullptr, FALSE, L"Local\\VaultwickTestsRunTheCli")) {
    // An owner that ended without releasing it (WAIT_ABANDONED) hands it on as well.
    if (mutex_ != nullptr) ::WaitForSingleObject(mutex_, INFINITE);
  }
  ~OneCliAtATime() {
    if (mutex_ == nullptr) return;
    ::ReleaseMutex(mutex_);
    ::CloseHandle(mutex_);
  }
#else
  OneCliAtATime() = default;
#endif
  OneCliAtATime(const OneCliAtATime&) = delete;
  OneCliAtATime& operator=(const OneCliAtATime&) = delete;

 private:
#ifdef _WIN32
  HANDLE mutex_;
#endif
};

}  // namespace vw::testing
