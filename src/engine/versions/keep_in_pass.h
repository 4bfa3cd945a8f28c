#pragma once
// What the deletion and copy passes do with a mirror entry they are about to delete or
// replace when the run keeps versions: move it into the run's versions folder and log it.

#include <string>

#include "engine/engine_context.h"
#include "engine/versions/version_store.h"

namespace vw {

// `relative`: the entry below the mirror. A failure's line is logged.
KeptAsVersion KeepBeforeRemoval(EngineContext& context, const std::string& relative);

}  // namespace vw
