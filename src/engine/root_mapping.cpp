/*
 * Maps each record of one inventory to its path below the other tree's root and to the record
 * there that carries that path. The constructor settles the prefixes once; Relative builds a
 * record's path either from its folder's path and its name or by cutting the prefix off its full
 * path. FindMirror looks a record up folder by folder when both sides are direct, and by the whole
 * path otherwise. FolderOf keeps the last folder and its counterpart between calls.
 */
#include "engine/root_mapping.h"

#include "engine/long_path.h"
#include "util/paths.h"
#include "util/text.h"

namespace vw {

// The inventory's own root is returned only when the given root does not match it as text but its
// full path name, with a separator added, does. Otherwise the root with a separator is returned.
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

// A new record in the cached folder changes only `record`. Folder path lookups happen only when
// the folder changes, and the counterpart is searched for only when `toDirect_` is set.
const RootMapping::FolderCache& RootMapping::FolderOf(std::size_t i) const {
  if (cache_.record == i) return cache_;
  const FileInventory::FolderId folder = from_.FolderOf(i);
  cache_.record = i;
  if (cache_.known && cache_.folder == folder) return cache_;
  cache_.known = true;
  cache_.folder = folder;
  cache_.path = from_.FolderPath(folder);
  cache_.mirror = toDirect_ ? to_.FindFolder(cache_.path) : std::nullopt;
  return cache_;
}

// The result views `scratch`, so it stays valid only while `scratch` is unchanged.
std::string_view RootMapping::Relative(std::size_t i, std::string& scratch) const {
  if (fromDirect_) {
    scratch.assign(FolderOf(i).path).append(from_.Name(i));
  } else {
    scratch = RemovePathPrefix(from_.Path(i), fromPrefix_);
  }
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
  if (fromDirect_ && toDirect_) {
    // The same relative path: the counterpart folder, then the name in it.
    const FolderCache& folder = FolderOf(i);
    if (!folder.mirror) return std::nullopt;
    return to_.FindIn(*folder.mirror, from_.Name(i));
  }
  std::string scratch;
  std::string_view relative = Relative(i, scratch);
  // When only `to` is direct, the relative path is `to`'s own key. Otherwise it is rebuilt on
  // `lookupPrefix_`, and a path outside `to`'s root has no record.
  if (toDirect_) return to_.Find(relative);
  std::string mirror = lookupPrefix_;
  mirror.append(relative);
  if (mirror.compare(0, to_.Root().size(), to_.Root()) != 0) return std::nullopt;
  return to_.Find(std::string_view(mirror).substr(to_.Root().size()));
}

}  // namespace vw
