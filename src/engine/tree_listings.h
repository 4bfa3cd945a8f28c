#pragma once
// The two inventories of a run. The target tree is listed on a second thread while the
// source is listed on the caller's; the run writes each listing's lines when it reaches
// them, so the log reads as if one came after the other. An abort stops both listings, so
// it ends a run over a large tree at once.

#include <future>
#include <string>

#include "engine/build_file_list.h"
#include "engine/file_inventory.h"
#include "engine/run_folders.h"
#include "engine/run_state.h"
#include "settings/settings.h"

namespace vw {

class TreeListings {
 public:
  // Starts the target listing on its own thread when `parallel` (and a thread can be had).
  TreeListings(const Settings& settings, RunState& state, const RunFolders& folders, bool parallel);
  // Whatever way the run leaves, the second thread is done before the lists go.
  ~TreeListings();
  TreeListings(const TreeListings&) = delete;
  TreeListings& operator=(const TreeListings&) = delete;

  void ListSource(const std::string& itemSource);
  // Waits for the target listing, or lists the target now when it did not run on its own.
  void FinishTarget();
  void Clear();

  FileInventory source;
  FileInventory target;

 private:
  std::string workingTarget_;
  const PartFileLeftovers leftovers_;  // older than the run: a killed copy's
  InventoryOptions sourceOptions_;
  InventoryOptions targetOptions_;
  std::future<void> targetListing_;
};

}  // namespace vw
