#pragma once
// The engine as the tool's run and tick commands use it: with the archive and the removal of
// old archives after each run, as the desktop program has them.

#include "archive/archive_creator.h"
#include "cli/cli_context.h"
#include "engine/backup_engine.h"
#include "schedule/after_backup.h"

namespace vw::cli {

class BackupSession {
 public:
  explicit BackupSession(CliContext& context)
      : creator_(context.settings, context.log, context.host, context.state),
        engine_(context.settings, context.store, context.log, context.host, context.state) {
    engine_.SetAfterBackupActions(MakeAfterBackupActions(creator_, context.settings, context.log));
  }
  BackupSession(const BackupSession&) = delete;
  BackupSession& operator=(const BackupSession&) = delete;

  BackupEngine& engine() { return engine_; }

 private:
  ArchiveCreator creator_;
  BackupEngine engine_;
};

}  // namespace vw::cli
