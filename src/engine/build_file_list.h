#pragma once
// Lists every file below a root folder into an inventory: depth first, in listing order,
// every folder descended but the versions folder and the excluded ones (FolderExclusions),
// links to folders followed (a folder already on the current path is not entered again),
// dangling links, sockets, FIFOs and devices left out. Folders that cannot be listed are
// remembered in the inventory. A backup's own tree is listed without following any link: a
// link is listed as what it is.

#include <atomic>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/file_inventory.h"
#include "engine/part_file_leftovers.h"
#include "platform/file_system.h"

namespace vw {

struct InventoryOptions {
  const std::vector<std::string>* masks = nullptr;  // file names masked out are not listed
  // Target trees: temporaries of a killed copy are not listed, and removed when they are old.
  const PartFileLeftovers* leftovers = nullptr;
  // The run's abort: once set, listing stops and every folder not finished counts as one that
  // could not be listed, so nothing below it is deleted from the backup.
  const std::atomic<bool>* abort = nullptr;
  // False: links are never followed, not even the root; each is listed as an entry of its
  // own (its mode says link), so a pass can remove or replace it.
  bool followLinks = true;
  // A folder (device, inode) never entered: the backup's working folder, should the source
  // reach it.
  std::optional<std::pair<fs::DeviceId, fs::InodeId>> skipFolder = std::nullopt;
  // A descriptor of the root held by the caller: the root is listed through it, wherever its
  // path leads now (the path still names the records).
  int rootFolder = -1;
  // Folder masks (name, or path below the root): such folders are not listed.
  const std::vector<std::string>* excludedFolders = nullptr;
};

// Appends to `list` (never clears it); sets the inventory's root to the root's full name.
void BuildFileList(FileInventory& list, const std::string& root,
                   const InventoryOptions& options = {});

}  // namespace vw
