#pragma once
// Packs a folder tree into a ZIP archive, or brings an existing archive of that name up to
// date: files missing from it or newer than their copy in it are added or replaced, entries
// of files no longer in the folder stay. Entries are stored relative to the root, each folder
// with an entry of its own (empty ones too), hidden files included, each with its DOS time
// and the extended-timestamp extra field, unencrypted.
//
// The archive is written to a temporary file beside it and renamed over it only once complete,
// so on any failure or cancel an archive that was there before stays as it was, and a new one
// is not left behind.

#include <cstdint>
#include <functional>
#include <string>

#include "util/result.h"

namespace vw {

struct ZipTreeOptions {
  int level = 6;         // deflate level
  unsigned threads = 0;  // deflating workers; 0: one per core
  // Polled on the calling thread; true stops the work, which then fails as cancelled.
  std::function<bool()> cancelled;
  // Each progress event, on the calling thread: total percent done, current item's name.
  std::function<void(int percent, const std::string& item)> progress;
};

// Fails with the archiver's text, naming the file concerned when there is one.
Status ZipFolderTree(const std::string& archive, const std::string& root,
                     const ZipTreeOptions& options);

}  // namespace vw
