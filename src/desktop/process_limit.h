#pragma once
// One running copy per user: an exclusive flock on "<Instance>.lock" in the user's runtime
// folder, held for the life of this object (the main window's). The kernel drops the lock
// when the process ends, also after a crash, so the next start succeeds.

#include <functional>
#include <string>

#include "util/unique_fd.h"

namespace vw {

class TLumo_processlimit {
 public:
  explicit TLumo_processlimit(std::string instance = "SingleInstance")
      : Instance(std::move(instance)) {}

  std::string Instance;  // the owner sets "VaultwickInstance" before Check
  std::function<void(TLumo_processlimit& sender)> OnExists;

  // The check, run once by the owner after it is built. Takes the lock; when another copy
  // holds it, or the lock cannot be taken at all, Exists becomes true and OnExists is raised.
  bool Check();
  bool Exists() const { return exists_; }

  // $XDG_RUNTIME_DIR, else a private folder /tmp/vaultwick-<uid> (mode 0700, owned by us,
  // not a link); "" when no safe folder can be had.
  static std::string LockFolder();

 private:
  bool exists_ = false;
  UniqueFd lock_;
};

}  // namespace vw
