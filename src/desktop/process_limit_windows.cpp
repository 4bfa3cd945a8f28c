#include <windows.h>

#include "desktop/process_limit.h"
#include "desktop/win_text.h"

namespace vw {

void SingleInstanceLock::MutexCloser::operator()(void* handle) const {
  ::CloseHandle(handle);
}

std::string SingleInstanceLock::MutexName(const std::string& instance) {
  std::string name = instance;
  for (char& c : name)
    if (c == '\\' || c == '\0') c = '_';
  return "Local\\" + name;
}

bool SingleInstanceLock::HeldByAnother() {
  if (mutex_) return exists_ = false;  // already ours
  exists_ = true;                      // no mutex at all counts as another copy
  failure_.clear();
  const std::string name = MutexName(instance_);
  HANDLE mutex = ::CreateMutexW(nullptr, TRUE, win::Wide(name).c_str());
  const DWORD error = ::GetLastError();
  if (mutex == nullptr) {
    failure_ = name + ": " + win::ErrorText(error);
  } else if (error == ERROR_ALREADY_EXISTS) {
    // Another copy's: our handle would only keep its name alive after that copy ends.
    ::CloseHandle(mutex);
  } else {
    mutex_.reset(mutex);
    exists_ = false;
  }
  if (exists_ && onExists) onExists(*this);
  return exists_;
}

}  // namespace vw
