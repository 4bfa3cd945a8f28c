#pragma once
// A backup item over two temporary trees, run through the engine with a scripted host and
// a fixed clock, with the log book's lines read back without their date and time.

#include <functional>
#include <string>
#include <vector>

#include "common/file_tools.h"
#include "common/log_lines.h"
#include "common/mirror_name.h"
#include "common/scripted_host.h"
#include "common/temp_dir.h"
#include "engine/backup_engine.h"
#include "logbook/log_book.h"
#include "settings/backup_items.h"
#include "settings/settings_store.h"

namespace vw::testing {

class EngineFixture {
 public:
  EngineFixture()
      : source(temp.MakeDir("src")),
        target(temp.MakeDir("tgt")),
        data(temp.MakeDir("data") + "/"),
        store(data),
        log(settings, data),
        engine(settings, store, log, host, state) {
    settings.backupList = {BackupItem({source, target, "Manual", "0:0:0"}, "")};
  }

  // The working target folder: the target plus the source's letters and digits, as the run
  // writes it in its lines.
  std::string Mirror() const { return target + kSeparator + MirrorNameOf(source); }

  // The clock reads 0 s at the start of the run and 142 s at every later look.
  bool RunBackup() {
    engine.SetElapsedClock([calls = 0]() mutable { return calls++ == 0 ? 0.0 : 142.0; });
    host.onPump = [this] {
      if (onPump) onPump();
    };
    return engine.Backup(source, source, target);
  }

  std::vector<std::string> Lines() const { return Unstamped(log.Lines()); }
  void ClearLog() { log.Clear(); }

  TempDir temp;
  std::string source, target, data;
  Settings settings;
  SettingsStore store;
  LogBook log;
  ScriptedHost host;
  RunState state;
  BackupEngine engine;
  std::function<void()> onPump;
};

}  // namespace vw::testing
