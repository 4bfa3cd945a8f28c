#pragma once
// One running copy per user. On Linux an exclusive flock on "<instance>.lock" in the user's
// runtime folder; on Windows the named mutex "Local\<instance>", in the namespace of the
// user's log-on session. Either is held for the life of this object (the program's) and is
// dropped by the system when the process ends, also after a crash, so the next start succeeds.

#include <functional>
#include <memory>
#include <string>

#ifndef _WIN32
#include "util/unique_fd.h"
#endif

namespace vw {

class SingleInstanceLock {
 public:
  // `instance` names the lock ("VaultwickInstance" for the programs).
  explicit SingleInstanceLock(std::string instance = "SingleInstance")
      : instance_(std::move(instance)) {}

  std::function<void(SingleInstanceLock& sender)> onExists;

  // Run once by the owner after it is built. Takes the lock; when another copy holds it, or
  // the lock cannot be taken at all, Exists becomes true, onExists is raised and the answer
  // is true.
  bool HeldByAnother();
  bool Exists() const { return exists_; }
  // Why the lock could not be taken at all ("" when another copy holds it, or it is ours):
  // a caller that must tell the truth says this rather than "another copy is running".
  const std::string& Failure() const { return failure_; }

#ifdef _WIN32
  // The mutex's full name: "Local\" + the instance, with any further "\" made "_".
  static std::string MutexName(const std::string& instance);
#else
  // $XDG_RUNTIME_DIR, else a private folder /tmp/vaultwick-<uid> (mode 0700, owned by us,
  // not a link); "" when no safe folder can be had.
  static std::string LockFolder();
#endif

 private:
  std::string instance_;
  bool exists_ = false;
  std::string failure_;
#ifdef _WIN32
  struct MutexCloser {
    void operator()(void* handle) const;
  };
  std::unique_ptr<void, MutexCloser> mutex_;  // HANDLE of the mutex while it is ours
#else
  UniqueFd lock_;
#endif
};

}  // namespace vw
