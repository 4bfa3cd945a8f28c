#include "engine/build_file_list.h"

#include <cerrno>
#include <utility>

#include "engine/folder_exclusions.h"
#include "engine/long_path.h"
#include "engine/mask_filter.h"
#include "platform/file_system.h"
#include "util/paths.h"
#include "util/unique_fd.h"

namespace vw {
namespace {

class Lister {
 public:
  Lister(FileInventory& list, const InventoryOptions& options)
      : list_(list),
        options_(options),
        masks_(options.masks),
        excluded_(options.excludedFolders),
        followLinks_(options.followLinks) {}

  void EnterRoot(const fs::FileStat& st) {
    onPath_.emplace_back(st.st_dev, st.st_ino);
    SetListed(FileInventory::kRootFolder, st);
  }

  void ListFolder(UniqueFd folder, const std::string& relative, FileInventory::FolderId id) {
    std::vector<fs::FolderEntry> entries;
    if (fs::ReadFolderEntries(folder.get(), entries) != 0) list_.AddFailedFolder(relative);
    for (const fs::FolderEntry& entry : entries) {
      if (Aborted()) {
        list_.AddFailedFolder(relative);
        return;
      }
      // A folder left out needs no further look.
      const bool knownFolder = entry.kind == fs::EntryKind::Folder;
      if (knownFolder && excluded_.LeavesOut(relative, entry.name)) continue;
      fs::FileStat st;
      if ((followLinks_ ? fs::StatTargetAt(folder.get(), entry.name, &st)
                        : fs::StatAt(folder.get(), entry.name, &st)) != 0) {
        // Vanished entries, dangling links and link loops are simply not files to back up.
        if (errno != ENOENT && errno != ELOOP && errno != ENOTDIR) list_.AddFailedFolder(relative);
        continue;
      }
      if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) {
        AddFile(folder.get(), relative, id, entry.name, st);
      } else if (S_ISDIR(st.st_mode) &&
                 (knownFolder || !excluded_.LeavesOut(relative, entry.name))) {
        Descend(folder.get(), relative, id, entry.name, st);
      }
    }
  }

 private:
  void SetListed(FileInventory::FolderId id, const fs::FileStat& st) {
    list_.SetListed(id,
                    {static_cast<std::uint32_t>(st.st_mode), static_cast<std::uint32_t>(st.st_uid),
                     static_cast<std::uint32_t>(st.st_gid)});
  }

  bool Aborted() const { return options_.abort && options_.abort->load(std::memory_order_relaxed); }

  void AddFile(int folder, const std::string& relative, FileInventory::FolderId id,
               const std::string& name, const fs::FileStat& st) {
    if (options_.leftovers && PartFileLeftovers::IsLeftoverName(name)) {
      // One that stays harms nothing: no listing takes it for a file of the backup.
      options_.leftovers->RemoveIfLeftover(folder, name);
      return;
    }
    if (!masks_.Empty() && masks_.IsMaskedOut(name)) return;
    const std::int64_t ms = FileTimeMs(st.st_mtim);
    // A path the inventory cannot hold counts as a folder that could not be listed, so its
    // backup is kept rather than deleted.
    if (!list_.Add(id, name, ms, static_cast<std::int64_t>(st.st_size), st.st_mode))
      list_.AddFailedFolder(relative);
  }

  void Descend(int folder, const std::string& relative, FileInventory::FolderId parent,
               const std::string& name, const fs::FileStat& st) {
    for (const auto& [dev, ino] : onPath_)
      if (dev == st.st_dev && ino == st.st_ino) return;  // a link back up: the cycle ends here
    if (options_.skipFolder && options_.skipFolder->first == st.st_dev &&
        options_.skipFolder->second == st.st_ino)
      return;
    std::string childRelative = relative + name + "/";
    UniqueFd child(followLinks_ ? fs::OpenFolderFollowingAt(folder, name)
                                : fs::OpenFolderAt(folder, name));
    if (!child) {
      if (errno != ENOENT) list_.AddFailedFolder(childRelative);
      return;
    }
    const std::optional<FileInventory::FolderId> id = list_.AddFolder(parent, name);
    if (!id) {
      list_.AddFailedFolder(childRelative);  // the inventory is full
      return;
    }
    onPath_.emplace_back(st.st_dev, st.st_ino);
    SetListed(*id, st);
    ListFolder(std::move(child), childRelative, *id);
    onPath_.pop_back();
  }

  FileInventory& list_;
  const InventoryOptions& options_;
  MaskFilter masks_;
  FolderExclusions excluded_;
  const bool followLinks_;
  std::vector<std::pair<fs::DeviceId, fs::InodeId>> onPath_;
};

}  // namespace

void BuildFileList(FileInventory& list, const std::string& root, const InventoryOptions& options) {
  std::string full = FullPathName(root);
  // The root's name ends with a separator, as AddBackslash writes it ("\\" on Windows).
  if (full.back() != '/' && full.back() != kPathDelim) full += kPathDelim;
  list.SetRoot(full);
  fs::FileStat st;
  const bool held = options.rootFolder >= 0;
  if (!(held ? fs::StatOpen(options.rootFolder, &st) == 0
             : StatLong(full, st, !options.followLinks)) ||
      !S_ISDIR(st.st_mode))
    return;
  Lister lister(list, options);
  lister.EnterRoot(st);
  UniqueFd folder = held ? UniqueFd(fs::Duplicate(options.rootFolder)) : OpenDirectoryLong(full);
  // The root itself must still be that folder, not a link put in its place.
  fs::FileStat opened;
  if (folder && (fs::StatOpen(folder.get(), &opened) != 0 || opened.st_ino != st.st_ino ||
                 opened.st_dev != st.st_dev))
    folder.reset();
  if (!folder) {
    list.AddFailedFolder("");
  } else {
    lister.ListFolder(std::move(folder), "", FileInventory::kRootFolder);
  }
  list.BuildIndex();
}

}  // namespace vw
