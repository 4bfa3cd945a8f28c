#include "engine/tree_listings.h"

#include <system_error>

namespace vw {

TreeListings::TreeListings(const Settings& settings, RunState& state, const RunFolders& folders,
                           bool parallel)
    : workingTarget_(folders.workingTarget) {
  // The source listing never enters the working folder (reached through a link); the
  // target listing never follows a link.
  sourceOptions_.masks = &settings.maskList;
  sourceOptions_.excludedFolders = &settings.excludedFolders;
  sourceOptions_.abort = &state.abort;
  sourceOptions_.skipFolder = folders.workingIdentity;
  targetOptions_.masks = &settings.maskList;
  // An excluded folder's copy is not listed either, so no pass touches it.
  targetOptions_.excludedFolders = &settings.excludedFolders;
  targetOptions_.leftovers = &leftovers_;
  targetOptions_.abort = &state.abort;
  targetOptions_.followLinks = false;
  if (folders.held) targetOptions_.rootFolder = folders.held->Mirror();
  if (!parallel) return;
  try {
    targetListing_ = std::async(std::launch::async,
                                [this] { BuildFileList(target, workingTarget_, targetOptions_); });
  } catch (const std::system_error&) {
    // No thread to be had: FinishTarget lists the target on this one.
  }
}

TreeListings::~TreeListings() {
  if (targetListing_.valid()) targetListing_.wait();
}

void TreeListings::ListSource(const std::string& itemSource) {
  BuildFileList(source, itemSource, sourceOptions_);
}

void TreeListings::FinishTarget() {
  if (targetListing_.valid()) {
    targetListing_.get();
  } else {
    BuildFileList(target, workingTarget_, targetOptions_);
  }
}

void TreeListings::Clear() {
  if (targetListing_.valid()) targetListing_.wait();
  source.Clear();
  target.Clear();
}

}  // namespace vw
