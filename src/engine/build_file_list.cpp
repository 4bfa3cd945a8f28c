#include "engine/build_file_list.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "engine/folder_exclusions.h"
#include "engine/long_path.h"
#include "engine/mask_filter.h"
#include "util/unique_fd.h"

namespace vw {
namespace {

struct Name {
  std::string text;
  unsigned char type;
};

class Lister {
 public:
  Lister(FileInventory& list, const InventoryOptions& options)
      : list_(list),
        options_(options),
        masks_(options.masks),
        excluded_(options.excludedFolders),
        statFlags_(options.followLinks ? 0 : AT_SYMLINK_NOFOLLOW),
        openFlags_(O_PATH | O_DIRECTORY | O_CLOEXEC | (options.followLinks ? 0 : O_NOFOLLOW)) {}

  void EnterRoot(const struct stat& st) {
    onPath_.emplace_back(st.st_dev, st.st_ino);
    SetListed(FileInventory::kRootFolder, st);
  }

  void ListFolder(UniqueFd folder, const std::string& relative, FileInventory::FolderId id) {
    std::vector<Name> names;
    if (!ReadNames(folder.get(), names)) list_.AddFailedFolder(relative);
    for (const Name& name : names) {
      if (Aborted()) {
        list_.AddFailedFolder(relative);
        return;
      }
      // A folder left out needs no further look.
      const bool knownFolder = name.type == DT_DIR;
      if (knownFolder && excluded_.LeavesOut(relative, name.text)) continue;
      struct stat st;
      if (fstatat(folder.get(), name.text.c_str(), &st, statFlags_) != 0) {
        // Vanished entries, dangling links and link loops are simply not files to back up.
        if (errno != ENOENT && errno != ELOOP && errno != ENOTDIR) list_.AddFailedFolder(relative);
        continue;
      }
      if (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) {
        AddFile(folder.get(), relative, id, name.text, st);
      } else if (S_ISDIR(st.st_mode) &&
                 (knownFolder || !excluded_.LeavesOut(relative, name.text))) {
        Descend(folder.get(), relative, id, name.text, st);
      }
    }
  }

 private:
  void SetListed(FileInventory::FolderId id, const struct stat& st) {
    list_.SetListed(id,
                    {static_cast<std::uint32_t>(st.st_mode), static_cast<std::uint32_t>(st.st_uid),
                     static_cast<std::uint32_t>(st.st_gid)});
  }

  bool Aborted() const { return options_.abort && options_.abort->load(std::memory_order_relaxed); }

  static bool ReadNames(int fd, std::vector<Name>& names) {
    UniqueFd readable(openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!readable) return false;
    UniqueDir dir(fdopendir(readable.get()));
    if (!dir) return false;
    readable.release();  // now owned by the directory stream
    bool ok = true;
    for (;;) {
      errno = 0;
      struct dirent* entry = readdir(dir.get());
      if (!entry) {
        ok = errno == 0;
        break;
      }
      const char* n = entry->d_name;
      if (n[0] == '.' && (n[1] == 0 || (n[1] == '.' && n[2] == 0))) continue;
      names.push_back({n, entry->d_type});
    }
    return ok;
  }

  void AddFile(int folder, const std::string& relative, FileInventory::FolderId id,
               const std::string& name, const struct stat& st) {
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
               const std::string& name, const struct stat& st) {
    for (const auto& [dev, ino] : onPath_)
      if (dev == st.st_dev && ino == st.st_ino) return;  // a link back up: the cycle ends here
    if (options_.skipFolder && options_.skipFolder->first == st.st_dev &&
        options_.skipFolder->second == st.st_ino)
      return;
    std::string childRelative = relative + name + "/";
    UniqueFd child(openat(folder, name.c_str(), openFlags_));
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
  const int statFlags_;
  const int openFlags_;
  std::vector<std::pair<dev_t, ino_t>> onPath_;
};

}  // namespace

void BuildFileList(FileInventory& list, const std::string& root, const InventoryOptions& options) {
  std::string full = FullPathName(root);
  if (full.back() != '/') full += '/';
  list.SetRoot(full);
  struct stat st;
  const bool held = options.rootFolder >= 0;
  if (!(held ? fstat(options.rootFolder, &st) == 0 : StatLong(full, st, !options.followLinks)) ||
      !S_ISDIR(st.st_mode))
    return;
  Lister lister(list, options);
  lister.EnterRoot(st);
  UniqueFd folder =
      held ? UniqueFd(fcntl(options.rootFolder, F_DUPFD_CLOEXEC, 0)) : OpenDirectoryLong(full);
  // The root itself must still be that folder, not a link put in its place.
  struct stat opened;
  if (folder && (fstat(folder.get(), &opened) != 0 || opened.st_ino != st.st_ino ||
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
