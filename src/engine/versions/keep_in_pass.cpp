#include "engine/versions/keep_in_pass.h"

#include "engine/backup_folders.h"
#include "engine/versions/version_store.h"

namespace vw {

KeptBeforeRemoval KeepBeforeRemoval(EngineContext& context, const std::string& relative) {
  if (!context.versions) return KeptBeforeRemoval::VersionsOff;
  // Kept into a versions folder that is no longer the backup's, it would be lost to it.
  if (!BackupStillInPlace(context)) return KeptBeforeRemoval::Failed;
  const KeepResult result = context.versions->Keep(relative);
  if (!result.line.text.empty()) {
    if (result.line.detail) {
      context.LogAction(result.line.text);
    } else {
      context.Log(result.line.text);
    }
  }
  switch (result.status) {
    case KeepResult::Status::Kept:
      return KeptBeforeRemoval::Kept;
    case KeepResult::Status::Missing:
      return KeptBeforeRemoval::Missing;
    case KeepResult::Status::Failed:
      break;
  }
  return KeptBeforeRemoval::Failed;
}

}  // namespace vw
