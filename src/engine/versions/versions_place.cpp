#include "engine/versions/versions_place.h"

#include "settings/item_folders.h"
#include "util/paths.h"
#include "util/physical_path.h"

namespace vw {
namespace {

std::string Join(const std::string& folder, const std::string& name) {
  if (name.empty()) return folder;
  return folder.empty() ? name : AddBackslash(folder) + name;
}

}  // namespace

std::string VersionsPlace::Mirror() const {
  return MirrorFolderPath(target, mirrorName);
}

std::vector<std::string> VersionsPlace::VersionsBelowTarget() const {
  if (mirrorName.empty()) return {kVersionsFolderName};
  return {kVersionsFolderName, mirrorName};
}

std::string VersionsPlace::Versions() const {
  return Join(target, Join(kVersionsFolderName, mirrorName));
}

VersionsPlace VersionsPlaceOf(const std::string& source, const std::string& target,
                              bool dontCreateDir) {
  // The same folders a run of the item works in: the target resolved, the mirror named by
  // the run's rule.
  return {PhysicalPath(target), MirrorFolderName(source, dontCreateDir)};
}

}  // namespace vw
