#include "engine/root_mapping.h"

#include "engine/long_path.h"
#include "util/paths.h"
#include "util/text.h"

namespace vw {

std::string EffectivePrefix(const FileInventory& inventory, const std::string& root) {
  std::string prefix = AddBackslash(root);
  if (!inventory.Root().empty() && !SameTextNordic(prefix, inventory.Root(), true)) {
    std::string full = FullPathName(root);
    if (AddBackslash(full) == inventory.Root()) return inventory.Root();
  }
  return prefix;
}

RootMapping::RootMapping(const FileInventory& from, const std::string& fromRoot,
                         const FileInventory& to, const std::string& toRoot)
    : from_(from), to_(to) {
  fromPrefix_ = EffectivePrefix(from, fromRoot);
  fromDirect_ = SameTextNordic(fromPrefix_, from.Root(), true);
  toPrefix_ = AddBackslash(toRoot);
  lookupPrefix_ = EffectivePrefix(to, toRoot);
  toDirect_ = lookupPrefix_ == to.Root();
}

std::string_view RootMapping::Relative(std::size_t i, std::string& scratch) const {
  if (fromDirect_) return from_.RelativePath(i);
  scratch = RemovePathPrefix(from_.Path(i), fromPrefix_);
  return scratch;
}

std::string RootMapping::MirrorPath(std::size_t i) const {
  std::string scratch;
  std::string_view relative = Relative(i, scratch);
  std::string path = toPrefix_;
  path.append(relative);
  return path;
}

std::optional<std::size_t> RootMapping::FindMirror(std::size_t i) const {
  std::string scratch;
  std::string_view relative = Relative(i, scratch);
  long found = -1;
  if (toDirect_) {
    found = to_.Find(relative);
  } else {
    std::string mirror = lookupPrefix_;
    mirror.append(relative);
    if (mirror.compare(0, to_.Root().size(), to_.Root()) != 0) return std::nullopt;
    found = to_.Find(std::string_view(mirror).substr(to_.Root().size()));
  }
  if (found < 0) return std::nullopt;
  return static_cast<std::size_t>(found);
}

}  // namespace vw
