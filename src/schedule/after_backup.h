#pragma once
// Connects the archive and the removal of old archives to the backup run's after-backup step.

#include "archive/archive_creator.h"
#include "engine/backup_engine.h"
#include "logbook/log_book.h"
#include "settings/settings.h"

namespace vw {

// The run's after-backup actions backed by `creator` and RemoveOldArchives. Both objects must
// outlive the engine that holds the actions. An unreadable archive-folder entry leaves
// RemoveOldArchives as an exception, which the run reports as an exception of the run.
AfterBackupActions MakeAfterBackupActions(ArchiveCreator& creator, const Settings& settings,
                                          LogBook& log);

}  // namespace vw
