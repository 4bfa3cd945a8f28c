#include "engine/mirror_writer.h"

#include <cerrno>
#include <cstring>

#include "engine/long_path.h"
#include "engine/mirror_modes.h"
#include "engine/versions/folder_at.h"
#include "engine/versions/keep_in_pass.h"
#include "platform/file_system.h"
#include "util/paths.h"
#include "util/remove_tree.h"

namespace vw {
namespace {

std::vector<std::string> Names(std::string_view relative) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    if (end > start) names.emplace_back(relative.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// The owner (when root) and the bits of `source` on the entry `name` of `parent`, never
// through a link.
[[nodiscard]] bool MatchSourceAt(int parent, const std::string& name, const fs::FileStat& source,
                                 bool folder) {
  fs::FileStat copy;
  if (fs::StatAt(parent, name, &copy) != 0 || S_ISLNK(copy.st_mode)) return false;
  if (fs::EffectiveUser() == 0 && (copy.st_uid != source.st_uid || copy.st_gid != source.st_gid) &&
      fs::SetOwnerAt(parent, name, source.st_uid, source.st_gid) == 0) {
    copy.st_uid = source.st_uid;
    copy.st_gid = source.st_gid;
    copy.st_mode &= ~(S_ISUID | S_ISGID);  // a change of owner clears them
  }
  const fs::FileMode wanted = folder ? MirrorFolderMode(source, copy.st_uid, copy.st_gid)
                                     : MirrorFileMode(source, copy.st_uid, copy.st_gid);
  return wanted == (copy.st_mode & 07777) || fs::SetModeAt(parent, name, wanted) == 0;
}

// The same for the open folder `folder` itself.
[[nodiscard]] bool MatchSourceOn(int folder, const fs::FileStat& source) {
  UniqueFd fd = ReopenFolderReadable(folder);
  fs::FileStat copy;
  if (!fd || fs::StatOpen(fd.get(), &copy) != 0) return false;
  if (fs::EffectiveUser() == 0 && (copy.st_uid != source.st_uid || copy.st_gid != source.st_gid) &&
      fs::SetOwner(fd.get(), source.st_uid, source.st_gid) == 0) {
    copy.st_uid = source.st_uid;
    copy.st_gid = source.st_gid;
    copy.st_mode &= ~(S_ISUID | S_ISGID);
  }
  const fs::FileMode wanted = MirrorFolderMode(source, copy.st_uid, copy.st_gid);
  return wanted == (copy.st_mode & 07777) || fs::SetMode(fd.get(), wanted) == 0;
}

}  // namespace

MirrorWriter::MirrorWriter(EngineContext& context, BackupFolders* folders,
                           const std::string& sourceRoot)
    : context_(context),
      folders_(folders),
      rootPath_(folders ? folders->MirrorPath() : ""),
      sourceRoot_(sourceRoot) {
  if (sourceRoot_.empty() || sourceRoot_.back() != '/') sourceRoot_ += '/';
}

Result<UniqueFd> MirrorWriter::OpenRoot(bool& created) {
  if (!folders_) return Error(std::strerror(ENOENT));
  if (folders_->Mirror() >= 0) return DuplicateFolder(folders_->Mirror());
  if (folders_->MirrorName().empty()) return Error(std::strerror(ENOENT));
  // Made here, it is held from now on: the rest of the run finds it by its descriptor.
  Result<UniqueFd> made = OpenLevel(folders_->Target(), folders_->MirrorName(), "", rootPath_,
                                    sourceRoot_, false, created);
  if (made.ok()) folders_->AdoptMirror(DuplicateFolder(made.value().get()));
  return made;
}

bool MirrorWriter::RemoveObstacle(int parent, const std::string& name, const std::string& relative,
                                  const std::string& path) {
  fs::FileStat st;
  if (fs::StatAt(parent, name, &st) != 0) return errno == ENOENT;
  if (S_ISDIR(st.st_mode)) return true;
  // A link was never made by a run: taking it away loses nothing of what it points to.
  if (S_ISLNK(st.st_mode)) {
    if (fs::RemoveFileAt(parent, name) != 0) {
      context_.Log("..failed to delete file " + path + " (1)");
      return false;
    }
    context_.LogAction("..link " + path + " removed");
    return true;
  }
  if (!context_.settings.synchronize) {
    context_.Log("..cannot replace file " + path + " by a folder while synchronize is off");
    return false;
  }
  // A run that keeps versions moves the file there instead (a failure's line is logged).
  if (const KeptAsVersion kept = KeepBeforeRemoval(context_, std::string(relative));
      kept != KeptAsVersion::VersionsOff)
    return kept != KeptAsVersion::Failed;
  if (fs::RemoveFileAt(parent, name) != 0) {
    context_.Log("..failed to delete file " + path + " (1)");
    return false;
  }
  context_.LogAction("..file " + path + " deleted");
  return true;
}

Result<UniqueFd> MirrorWriter::OpenLevel(int parent, const std::string& name,
                                         const std::string& relative, const std::string& path,
                                         const std::string& source, bool below, bool& created) {
  UniqueFd fd = OpenFolderAt(parent, name);
  if (fd) return fd;
  if (errno != ENOENT) {
    if (!below || (errno != ENOTDIR && errno != ELOOP) ||
        !RemoveObstacle(parent, name, relative, path))
      return Error(std::strerror(errno ? errno : ENOTDIR));
  }
  // Private until it has the source folder's bits: nobody looks in while it fills.
  if (fs::MakeFolderAt(parent, name, 0700) != 0 && errno != EEXIST)
    return Error(std::strerror(errno));
  UniqueFd made = OpenFolderAt(parent, name);
  if (!made) return Error(std::strerror(errno));
  // Bits that cannot be set leave the new folder private: narrower than its source, never
  // wider; the next run finds it so, tries again and says when it cannot.
  fs::FileStat src;
  if (fs::StatPath(source, &src) == 0) (void)MatchSourceAt(parent, name, src, true);
  created = true;
  return made;
}

Result<MirrorWriter::OpenedFolder> MirrorWriter::Open(std::string_view relative) {
  bool created = false;
  if (fds_.empty()) {
    Result<UniqueFd> root = OpenRoot(created);
    if (!root.ok()) return Error(root.error());
    fds_.push_back(std::move(root).value());
  }
  // The files of one folder stand together: mostly the folder open now is asked again.
  if (currentValid_ && relative == current_) return OpenedFolder{fds_.back().get(), false};
  currentValid_ = false;
  const std::vector<std::string> wanted = Names(relative);
  std::size_t common = 0;
  while (common < names_.size() && common < wanted.size() && names_[common] == wanted[common])
    ++common;
  names_.resize(common);
  fds_.resize(common + 1);
  std::string path = rootPath_, source = sourceRoot_, below;
  for (std::size_t k = 0; k < common; ++k) {
    path += kPathDelim + names_[k];
    source += names_[k] + '/';
    below += names_[k] + '/';
  }
  for (std::size_t k = common; k < wanted.size(); ++k) {
    path += kPathDelim + wanted[k];
    source += wanted[k] + '/';
    below += wanted[k];
    Result<UniqueFd> next =
        OpenLevel(fds_.back().get(), wanted[k], below, path, source, true, created);
    below += '/';
    if (!next.ok()) return Error(next.error());
    names_.push_back(wanted[k]);
    fds_.push_back(std::move(next).value());
  }
  current_.assign(relative);
  currentValid_ = true;
  return OpenedFolder{fds_.back().get(), created};
}

bool MirrorWriter::MatchSource(std::string_view relative, const std::string& leaf,
                               const fs::FileStat& source, bool folder) {
  if (relative.empty() && leaf.empty())
    return folders_ && folders_->Mirror() >= 0 && MatchSourceOn(folders_->Mirror(), source);
  const Result<OpenedFolder> opened = Open(relative);
  return opened.ok() && MatchSourceAt(opened.value().fd, leaf, source, folder);
}

bool MirrorWriter::ClearForFile(int fd, const std::string& leaf, std::string_view relative,
                                const std::string& path) {
  fs::FileStat st;
  if (fs::StatAt(fd, leaf, &st) != 0 || !S_ISDIR(st.st_mode))
    return true;  // nothing there, or a file or link that the copy replaces
  if (!context_.settings.synchronize) {
    context_.Log("..cannot replace folder " + path + " by a file while synchronize is off");
    return false;
  }
  // The folder may hold what no listing saw (excluded folders, masked files): kept whole.
  if (const KeptAsVersion kept = KeepBeforeRemoval(context_, std::string(relative));
      kept != KeptAsVersion::VersionsOff)
    return kept != KeptAsVersion::Failed;
  if (!RemoveTreeAt(fd, leaf)) {
    context_.Log("..failed to remove directory " + path + " (1)");
    return false;
  }
  context_.LogAction("..directory " + path + " removed");
  return true;
}

}  // namespace vw
