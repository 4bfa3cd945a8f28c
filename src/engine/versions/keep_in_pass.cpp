#include "engine/versions/keep_in_pass.h"

#include "engine/backup_folders.h"
#include "engine/versions/version_store.h"

namespace vw {

KeptAsVersion KeepBeforeRemoval(EngineContext& context, const std::string& relative) {
  if (!context.versions) return KeptAsVersion::VersionsOff;
  // Kept into a versions folder that is no longer the backup's, it would be lost to it.
  if (!BackupStillInPlace(context)) return KeptAsVersion::Failed;
  const KeepResult result = context.versions->Keep(relative);
  if (!result.line.text.empty()) {
    if (result.line.detail) {
      context.LogAction(result.line.text);
    } else {
      context.Log(result.line.text);
    }
  }
  return result.outcome;
}

}  // namespace vw
