/*
 * Builds the backup run's after-backup actions as lambdas that capture the creator, settings and
 * log by reference. The removal of old archives reads the clock each time it runs, not when the
 * actions are built.
 */
#include "schedule/after_backup.h"

#include "archive/old_archives.h"

namespace vw {

AfterBackupActions MakeAfterBackupActions(ArchiveCreator& creator, const Settings& settings,
                                          LogBook& log) {
  AfterBackupActions actions;
  actions.createArchive = [&creator](const std::vector<std::string>& folders) {
    return creator.CreateArchive(folders);
  };
  actions.createArchiveOfHeld = [&creator](const std::string& folder, int heldFolder) {
    return creator.ArchiveHeldFolder(folder, heldFolder);
  };
  actions.removeOldArchives = [&settings, &log] {
    return RemoveOldArchivesCompletely(settings, log, Now());
  };
  return actions;
}

}  // namespace vw
