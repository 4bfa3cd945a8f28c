#pragma once
// Moving an entry of the mirror into the versions store. Within one file system it is a
// rename (a link moves as the link it is); into a folder of that name that is there already,
// the entries are moved into it one by one; across file systems each file is copied (a link
// made again) and then deleted. What is kept
// is never replaced, and nothing is lost on the way: a file is deleted only once its copy
// stands complete, and what could not be moved stays where it was.

#include <functional>
#include <string>

#include "engine/fast_copy.h"
#include "util/result.h"

namespace vw {

// Test seam: replaces the rename (return 0 or an errno, which chooses the way on) and the
// copy's writes.
struct MoveIo {
  std::function<int(int fromFolder, const std::string& from, int toFolder, const std::string& to)>
      rename;
  const CopyIo* copy = nullptr;
};

struct MoveRequest {
  int fromFolder = -1;
  int toFolder = -1;
  std::string name;              // the entry's name in both folders
  std::string fromPath, toPath;  // full names, for messages
  CopyProgressHandler progress;  // forwarded to each file copy
  const MoveIo* io = nullptr;
};

// Success when the entry stands at its new place and is gone from the old one; otherwise
// the failure names the first thing that failed.
Status MoveEntry(const MoveRequest& request);

}  // namespace vw
