/*
 * Walks a folder tree depth-first and collects a TreeEntry for each folder and regular file, named
 * relative to the root. ScanFolder recurses once per subfolder, appending to one shared vector, so
 * a folder's entry comes right before its contents. Entries are stat'ed relative to the open
 * folder. An entry that has vanished is skipped, and any other error ends the whole scan.
 */
#include "archive/tree_scan.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "engine/versions/versions_place.h"
#include "platform/file_system.h"
#include "util/unique_fd.h"

namespace vw {
namespace {

// Joins the strerror text for err with the path; every failure of the walk is reported this way.
Error SystemError(const std::string& what, const std::string& path, int err) {
  return Error(what + ": " + std::strerror(err) + " (" + path + ")");
}

Status ScanFolder(const std::string& folder, const std::string& prefix, const FileIdentity& skip,
                  std::vector<TreeEntry>& entries) {
  UniqueFd dir(fs::OpenFolder(folder));
  std::vector<fs::FolderEntry> listed;
  if (!dir || fs::ReadFolderEntries(dir.get(), listed) != 0)
    return SystemError("Can't read folder", folder, errno);
  std::vector<std::string> names;
  names.reserve(listed.size());
  for (fs::FolderEntry& item : listed) names.push_back(std::move(item.name));
  // Names are sorted by byte value, so "B" comes before "a".
  std::sort(names.begin(), names.end());

  for (const std::string& name : names) {
    std::string path = folder + "/" + name;
    fs::FileStat st{};
    if (fs::StatAt(dir.get(), name, &st) != 0) {
      if (errno == ENOENT) continue;  // gone since the listing: nothing to archive
      return SystemError("Can't read file", path, errno);
    }
    if (S_ISLNK(st.st_mode)) {
      fs::FileStat target{};
      // StatPath follows the link. A broken link, or one that leads to something other than a
      // regular file, is dropped; otherwise the target's stat stands in, so size and time are the
      // target's.
      if (fs::StatPath(path, &target) != 0 || !S_ISREG(target.st_mode)) continue;
      st = target;
    }
    // Matching by device and inode catches the archive even when it is reached under another path
    // or through a link.
    if (skip.valid && st.st_dev == skip.device && st.st_ino == skip.inode) continue;
    // The versions folder (the mirror is the target with "Don't create directory") is no
    // part of the backup's content.
    if (S_ISDIR(st.st_mode) && name == kVersionsFolderName) continue;
    TreeEntry entry;
    entry.fullPath = path;
    entry.mtime = st.st_mtim;
    entry.mode = st.st_mode;
    if (S_ISDIR(st.st_mode)) {
      entry.name = prefix + name + "/";
      entry.isFolder = true;
      entries.push_back(entry);
      // The first error from a subfolder ends the scan and is passed up unchanged.
      if (Status scanned = ScanFolder(path, entry.name, skip, entries); !scanned.ok())
        return scanned;
    } else if (S_ISREG(st.st_mode)) {
      entry.name = prefix + name;
      entry.size = st.st_size;
      entries.push_back(std::move(entry));
    }
  }
  return {};
}

}  // namespace

Result<std::vector<TreeEntry>> ScanTree(const std::string& root, const FileIdentity& skip) {
  std::vector<TreeEntry> entries;
  std::string folder = root;
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  if (Status scanned = ScanFolder(folder, "", skip, entries); !scanned.ok())
    return Error(scanned.error());
  return entries;
}

}  // namespace vw
