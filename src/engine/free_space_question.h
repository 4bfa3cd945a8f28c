#pragma once
// The free-space question before a run copies anything: with "promptspace" on and less free
// space on the target's volume than the set limit, the user may end the run.

#include <string>

#include "engine/engine_context.h"

namespace vw {

// True when the user chose to end the run (the "..Aborted by user." line is written). A
// volume whose free space cannot be read asks nothing.
bool UserEndsRunForSpace(EngineContext& context, const std::string& workingTarget,
                         const std::string& target);

}  // namespace vw
