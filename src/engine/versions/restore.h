#pragma once
// Restore of one file or folder from the backup: the mirror's copy or a version a run kept,
// back to where it came from in the source folder or into another folder. Nothing is written
// when an existing file would be overwritten (unless asked to replace) or an entry of the
// other kind is in the way; each file is written under a temporary name and then renamed;
// no link in the destination is followed.

#include <string>

#include "engine/engine_context.h"
#include "engine/versions/versions_place.h"

namespace vw {

struct RestoreRequest {
  VersionsPlace place;
  std::string path;         // below the mirror, as the user names it; "." for everything
  std::string stamp;        // the run whose version is restored; "" for the mirror's copy
  std::string destination;  // an existing folder
  // False: to the same path below `destination` (the item's source folder), making the
  // folders on the way. True: into `destination` under the entry's own name.
  bool intoDestination = false;
  bool replace = false;  // existing files are overwritten
};

enum class RestoreOutcome {
  Restored,    // every file restored
  Incomplete,  // some files failed, or folders could not be read
  NotFound,    // the version has no such entry
  Refused,     // nothing written: entries in the way, or a destination inside the backup
  Interrupted  // stopped by an abort
};

struct RestoreResult {
  RestoreOutcome outcome = RestoreOutcome::NotFound;
  int restored = 0;  // files written
  int files = 0;     // files of the version
  int existing = 0;  // existing files that kept a restore from going ahead (replace would not)
};

// A `request.path` that SplitRelativePath refuses is refused here too. Every step is a log
// line; the overall bar shows the bytes written, the file bar the file being written.
RestoreResult RestoreVersion(EngineContext& context, const RestoreRequest& request);

}  // namespace vw
