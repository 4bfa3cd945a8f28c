#pragma once
// The copy of one file of the backup to another place: read from a descriptor opened without
// following a link, written with the engine's file copy (times, bits and, for root, owner
// carried over) under a temporary name in the destination folder, then renamed into place;
// an existing entry of that name is replaced only when asked.

#include <string>
#include <string_view>

#include "engine/fast_copy.h"
#include "util/result.h"

namespace vw {

struct CopyIntoRequest {
  int fromFolder = -1;           // the folder that holds the file
  std::string fromName;          // its name there
  std::string fromPath;          // its full name, for messages and progress
  int toFolder = -1;             // the destination folder
  std::string toName;            // the name the copy gets
  std::string toPath;            // its full name, for messages and progress
  bool replace = false;          // an existing entry of that name may be replaced
  CopyProgressHandler progress;  // optional; may stop the copy
  const CopyIo* io = nullptr;    // test seam for the data writes
};

// A name of the temporary file a restore renames into place.
bool IsRestoreStagingName(std::string_view name);

// Success when the copy stands under its name; otherwise nothing is left at the destination.
Status CopyFileInto(const CopyIntoRequest& request);

}  // namespace vw
