#pragma once
// Lists every file below a root folder into an inventory: depth first, in listing order,
// folders whose names begin with "." skipped with their content, links to folders followed
// (a folder already on the current path is not entered again), dangling links, sockets,
// FIFOs and devices left out. Folders that cannot be listed are remembered in the inventory.

#include <atomic>
#include <string>
#include <vector>

#include "engine/file_inventory.h"

namespace vw {

struct InventoryOptions {
  const std::vector<std::string>* masks = nullptr;  // file names masked out are not listed
  bool removeCopyTemporaries = false;  // delete temporaries a killed copy left (target trees)
  // The run's abort: once set, listing stops and every folder not finished counts as one that
  // could not be listed, so nothing below it is deleted from the backup.
  const std::atomic<bool>* abort = nullptr;
};

// Appends to `list` (never clears it); sets the inventory's root to the root's full name.
void BuildFileList(FileInventory& list, const std::string& root,
                   const InventoryOptions& options = {});

}  // namespace vw
