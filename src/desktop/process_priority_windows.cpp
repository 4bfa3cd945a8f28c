#include <windows.h>

#include "desktop/process_priority.h"

namespace vw {

void LowerProcessPriority(int nice) {
  if (nice <= 0) return;
  HANDLE self = ::GetCurrentProcess();
  const DWORD current = ::GetPriorityClass(self);
  // Idle and below normal are lower already; an unreadable class is left as it is.
  if (current == 0 || current == IDLE_PRIORITY_CLASS || current == BELOW_NORMAL_PRIORITY_CLASS)
    return;
  // A refusal leaves the program running at its priority.
  ::SetPriorityClass(self, BELOW_NORMAL_PRIORITY_CLASS);
}

}  // namespace vw
