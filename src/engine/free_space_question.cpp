/*
 * Asks the user whether to end the run when the target volume's free space, in whole megabytes, is
 * below the limit from the settings. Prompting off, a run already aborting or an unreadable volume
 * all let the run go on without a question.
 */
#include "engine/free_space_question.h"

#include <cstdint>

#include "settings/settings_store.h"
#include "util/paths.h"

namespace vw {

bool UserEndsRunForSpace(EngineContext& context, const std::string& workingTarget,
                         const std::string& target) {
  if (!context.settings.promptSpace || context.state.abort) return false;
  std::int64_t available = 0, total = 0;
  // A working folder that does not exist yet lies on the target folder's volume.
  const bool known =
      DiskFreeSpace(workingTarget, available, total) || DiskFreeSpace(target, available, total);
  if (!known) return false;
  // Integer division rounds down: 1,572,864 bytes free shows as 1 MB.
  const std::int64_t mb = available / 1024 / 1024;
  if (mb >= SpaceLimitMegabytes(context.settings)) return false;
  context.host.RestoreWindow();
  // The message names only the first character of the working target's path.
  if (!context.host.Confirm("Only " + std::to_string(mb) + " MBytes free on target drive " +
                            workingTarget.substr(0, 1) + ". Abort backup?"))
    return false;
  context.Log("..Aborted by user.");
  return true;
}

}  // namespace vw
