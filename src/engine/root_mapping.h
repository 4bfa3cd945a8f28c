#pragma once
// How a record of one inventory is named below the other tree's root, and which record of
// the other inventory carries that name (exact text, first match, through the hash index).
// Records are cut from their own root as the run passes it; where that text differs from
// the inventory's full name (relative parts, repeated separators), the full name of the root
// is used for the cut, so both forms always agree. A pass asks record after record, mostly
// of one folder: the folder's path and its counterpart in the other tree are kept between
// calls.

#include <optional>
#include <string>
#include <string_view>

#include "engine/file_inventory.h"

namespace vw {

class RootMapping {
 public:
  RootMapping(const FileInventory& from, const std::string& fromRoot, const FileInventory& to,
              const std::string& toRoot);

  // The record's path below its own root.
  std::string_view Relative(std::size_t i, std::string& scratch) const;
  // AddBackslash(toRoot) + the record's relative path.
  std::string MirrorPath(std::size_t i) const;
  // Index in `to` of the record whose path is the mirror path, if there is one.
  std::optional<std::size_t> FindMirror(std::size_t i) const;
  const std::string& ToPrefix() const { return toPrefix_; }

 private:
  // The folder of record i, with its path and its counterpart in `to`, if any.
  struct FolderCache {
    std::size_t record = static_cast<std::size_t>(-1);
    FileInventory::FolderId folder = 0;
    bool known = false;
    std::string path;
    std::optional<FileInventory::FolderId> mirror;
  };
  const FolderCache& FolderOf(std::size_t i) const;

  const FileInventory& from_;
  const FileInventory& to_;
  mutable FolderCache cache_;
  std::string fromPrefix_;
  bool fromDirect_ = false;  // records' relative paths are the cut paths
  std::string toPrefix_;
  std::string lookupPrefix_;
  bool toDirect_ = false;  // mirror paths begin exactly with to's root
};

// The root's form used for cutting: AddBackslash(root), or the inventory's own full name
// when that is what the root means.
std::string EffectivePrefix(const FileInventory& inventory, const std::string& root);

}  // namespace vw
