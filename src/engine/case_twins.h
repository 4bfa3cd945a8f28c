#pragma once
// Names that differ only in letter case. On a target that ignores case (NTFS, FAT; wine's
// lookups) "Report.txt" and "report.txt" are one entry, while the inventories compare names
// exactly. The passes ask here before they delete or write under such a name: an entry is the
// same as another when the target resolves both names to one file (device and file number,
// never following a link), so a target that keeps case apart is never affected.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/file_inventory.h"
#include "platform/file_system.h"

namespace vw {

struct EntryIdentity {
  fs::DeviceId device = 0;
  fs::InodeId file = 0;
  bool operator==(const EntryIdentity&) const = default;
};

// The identity of the entry `relative` ("a/b.txt") below the open folder `root`, reached one
// name at a time without following a link; nothing when it cannot be reached.
std::optional<EntryIdentity> IdentityBelow(int root, std::string_view relative);
// The identity of the entry `name` of the open folder `folder`, not following a link.
std::optional<EntryIdentity> IdentityAt(int folder, const std::string& name);

// The relative paths of an inventory's records by their case-folded form, built at the first
// question (most runs never ask).
class CaseFoldedPaths {
 public:
  explicit CaseFoldedPaths(const FileInventory& list) : list_(list) {}
  // The other records whose relative path equals `relative` but for letter case.
  std::vector<std::size_t> Twins(std::string_view relative);

 private:
  const FileInventory& list_;
  bool built_ = false;
  std::unordered_multimap<std::uint64_t, std::size_t> byFoldedHash_;
};

}  // namespace vw
