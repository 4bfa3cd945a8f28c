/*
 * Finds which entry a target names by device and file number, and which inventory records differ
 * from a path only in letter case. IdentityBelow walks the relative path one folder at a time and
 * hands the last name to IdentityAt. Twins builds a hash multimap of every record's lower-cased
 * relative path on its first call; later calls reuse it, so it reflects the inventory as it stood
 * then.
 */
#include "engine/case_twins.h"

#include <functional>

#include "engine/backup_folders.h"
#include "engine/versions/folder_at.h"
#include "util/text.h"
#include "util/unique_fd.h"

namespace vw {

std::optional<EntryIdentity> IdentityAt(int folder, const std::string& name) {
  fs::FileStat st;
  if (fs::StatAt(folder, name, &st) != 0) return std::nullopt;
  return EntryIdentity{st.st_dev, st.st_ino};
}

std::optional<EntryIdentity> IdentityBelow(int root, std::string_view relative) {
  // Only the last slash separates the folders from the final name; a path without one names an
  // entry directly in root.
  const std::size_t slash = relative.rfind('/');
  if (slash == std::string_view::npos) return IdentityAt(root, std::string(relative));
  UniqueFd folder = DuplicateFolder(root);
  // Each step replaces folder with its child, and a failed open leaves it empty and ends the walk;
  // for "a/b/c.txt" the last slash is at 3, so "a" then "b" are opened and "c.txt" is looked up.
  for (std::size_t start = 0; folder && start < slash;) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos || end > slash) end = slash;
    folder = OpenFolderAt(folder.get(), std::string(relative.substr(start, end - start)));
    start = end + 1;
  }
  if (!folder) return std::nullopt;
  return IdentityAt(folder.get(), std::string(relative.substr(slash + 1)));
}

std::vector<std::size_t> CaseFoldedPaths::Twins(std::string_view relative) {
  const auto hash = [](const std::string& folded) {
    return static_cast<std::uint64_t>(std::hash<std::string>{}(folded));
  };
  if (!built_) {
    built_ = true;
    byFoldedHash_.reserve(list_.Count());
    for (std::size_t i = 0; i < list_.Count(); ++i)
      byFoldedHash_.emplace(hash(LowerNordic(list_.RelativePath(i))), i);
  }
  const std::string folded = LowerNordic(relative);
  std::vector<std::size_t> twins;
  // Equal hashes only suggest a twin: the full folded comparison below decides, and the record of
  // `relative` itself is left out.
  const auto [first, last] = byFoldedHash_.equal_range(hash(folded));
  for (auto it = first; it != last; ++it) {
    const std::string path = list_.RelativePath(it->second);
    if (path != relative && LowerNordic(path) == folded) twins.push_back(it->second);
  }
  return twins;
}

}  // namespace vw
