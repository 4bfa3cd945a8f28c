#include "engine/versions/version_store.h"

#include "engine/versions/version_stamp.h"

namespace vw {

VersionStore::VersionStore(VersionsPlace place, DayNumber runStamp)
    : place_(std::move(place)), runStamp_(VersionStampText(runStamp)) {}

std::string VersionStore::RunFolder() const {
  return place_.Versions() + "/" + runStamp_;
}

}  // namespace vw
