#pragma once
// The versions store of one backup item: what a run deletes from its mirror or replaces
// there is moved into a folder named after the run's start (see versions_place.h), kept for
// a number of days, listed by path, and restored from there (restore.h).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/backup_folders.h"
#include "engine/versions/move_entry.h"
#include "engine/versions/versions_place.h"
#include "platform/file_system.h"
#include "util/datetime.h"

namespace vw {

// A line for the log book; `detail` lines are written only when all actions are shown.
struct VersionLogLine {
  std::string text;
  bool detail = false;
  bool operator==(const VersionLogLine&) const = default;
};

struct KeepResult {
  enum class Status { Kept, Missing, Failed };
  Status status = Status::Failed;
  std::string keptPath;  // where it is kept now
  VersionLogLine line;   // "..file X kept as version", or why it was not; empty when Missing
};

enum class VersionKind { File, Folder };

struct VersionEntry {
  std::string stamp;   // "" for the mirror's current copy, else the run's stamp
  DayNumber when = 0;  // the stamp's time (0 for the current copy)
  std::string path;    // below the mirror ("" for the whole mirror)
  VersionKind kind = VersionKind::File;
  std::int64_t size = 0;   // bytes; for a folder all its files together
  std::int64_t files = 1;  // for a folder, the files below it
};

struct VersionListing {
  std::vector<VersionEntry> entries;    // the current copy first, then newest first
  std::vector<std::string> unreadable;  // "<folder>: <reason>" for each folder not read
};

class VersionStore {
 public:
  // `runStamp`: the start of the run that keeps files (only Keep uses it). `held`: the run's
  // target and mirror, which every call then reaches through (they outlive the store);
  // without them each call opens them itself, as a run does.
  VersionStore(VersionsPlace place, DayNumber runStamp = 0, const BackupFolders* held = nullptr);

  const VersionsPlace& Place() const { return place_; }
  // The folder this run keeps into: its stamp, with a suffix ("-2", ...) when an earlier run
  // of the same second took the stamp's folder.
  std::string RunFolder() const;

  // Moves the file or folder `relative` (below the mirror) to the same place below the run's
  // folder. The mirror itself and the versions folder within it are never moved. Only an
  // entry that is missing itself is nothing to keep; a folder missing on its way fails.
  KeepResult Keep(const std::string& relative, const CopyProgressHandler& progress = {},
                  const MoveIo* io = nullptr) const;

  // Removes the run folders whose stamp lies more than `keepDays` days before `now`; other
  // names, links and run folders stamped later are left alone. Nothing to do (no versions
  // folder, or keepDays below 1) gives no lines.
  std::vector<VersionLogLine> Prune(int keepDays, DayNumber now) const;

  // The mirror's copy and every kept version of `relative` (a file or a folder), newest first;
  // for "" the whole mirror and then every kept file.
  VersionListing List(const std::string& relative) const;

 private:
  // The folders the calls work in: the run's, or opened now. A failure is the line's reason.
  struct Folders {
    BackupFoldersOpening opened;
    const BackupFolders* held = nullptr;
    const BackupFolders* get() const {
      return held ? held : opened.folders ? &*opened.folders : nullptr;
    }
  };
  Folders Open() const;
  // The target folder alone: the run's, or opened now as the item names it.
  UniqueFd TargetFolder() const;
  // The run's folder in the open versions folder `versions`, made on the first keep: a name no
  // other run has taken. A failure is the errno's text.
  Result<UniqueFd> RunFolderIn(int versions, const fs::FileStat& like) const;

  VersionsPlace place_;
  std::string runStamp_;
  const BackupFolders* held_ = nullptr;
  mutable std::string runFolderName_;  // once made
};

}  // namespace vw
