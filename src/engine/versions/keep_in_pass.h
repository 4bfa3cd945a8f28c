#pragma once
// What the deletion and copy passes do with a mirror entry they are about to delete or
// replace when the run keeps versions: move it into the run's versions folder and log it.

#include <string>

#include "engine/engine_context.h"

namespace vw {

enum class KeptBeforeRemoval {
  VersionsOff,  // the run keeps no versions: remove as ever
  Kept,         // moved into the versions folder
  Missing,      // already gone
  Failed,       // still in place; its line is logged
};

// `relative`: the entry below the mirror.
KeptBeforeRemoval KeepBeforeRemoval(EngineContext& context, const std::string& relative);

}  // namespace vw
