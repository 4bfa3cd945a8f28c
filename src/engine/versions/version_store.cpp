/*
 * Sets up a VersionStore and chooses its folders: the run's held target and mirror when given,
 * otherwise ones opened afresh from the item's place.
 */
#include "engine/versions/version_store.h"

#include "engine/long_path.h"
#include "engine/versions/version_stamp.h"
#include "util/paths.h"

namespace vw {

VersionStore::VersionStore(VersionsPlace place, DayNumber runStamp, const BackupFolders* held)
    : place_(std::move(place)), runStamp_(VersionStampText(runStamp)), held_(held) {}

std::string VersionStore::RunFolder() const {
  // Before the first keep this is the plain stamp; after it, the name RunFolderIn actually took.
  return place_.Versions() + kPathDelim + (runFolderName_.empty() ? runStamp_ : runFolderName_);
}

VersionStore::Folders VersionStore::Open() const {
  Folders folders;
  folders.held = held_;
  if (!held_) folders.opened = BackupFolders::Open(place_.target, place_.mirrorName);
  return folders;
}

UniqueFd VersionStore::TargetFolder() const {
  return held_ ? DuplicateFolder(held_->Target()) : OpenDirectoryLong(place_.target);
}

}  // namespace vw
