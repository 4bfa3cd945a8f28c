#include "engine/versions/move_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "engine/versions/copy_into.h"
#include "engine/versions/folder_at.h"

namespace vw {
namespace {

int Rename(const MoveRequest& request) {
  if (request.io && request.io->rename)
    return request.io->rename(request.fromFolder, request.name, request.toFolder, request.name);
  return RenameNoReplace(request.fromFolder, request.name, request.toFolder, request.name);
}

std::string Reason(const std::string& path, int error) {
  return path + ": " + (error == EEXIST ? "kept there already" : std::strerror(error));
}

// The original goes once its copy stands. One place for each entry: when it cannot go, the
// copy goes again so that a later attempt finds things as they were.
bool DeleteOriginal(const MoveRequest& request, std::string& error) {
  if (unlinkat(request.fromFolder, request.name.c_str(), 0) == 0) return true;
  const int failed = errno;
  unlinkat(request.toFolder, request.name.c_str(), 0);
  error = Reason(request.fromPath, failed);
  return false;
}

// Across file systems: a complete copy first, then the original goes.
bool CopyThenDelete(const MoveRequest& request, std::string& error) {
  CopyIntoRequest copy;
  copy.fromFolder = request.fromFolder;
  copy.fromName = request.name;
  copy.fromPath = request.fromPath;
  copy.toFolder = request.toFolder;
  copy.toName = request.name;
  copy.toPath = request.toPath;
  copy.progress = request.progress;
  copy.io = request.io ? request.io->copy : nullptr;
  std::string why;
  if (!CopyFileInto(copy, why)) {
    error = request.fromPath + ": " + why;
    return false;
  }
  return DeleteOriginal(request, error);
}

// Across file systems a link is made again with the same text.
bool RemakeLinkThenDelete(const MoveRequest& request, std::string& error) {
  std::vector<char> text(PATH_MAX + 1);
  const ssize_t length =
      readlinkat(request.fromFolder, request.name.c_str(), text.data(), text.size() - 1);
  if (length < 0 || static_cast<std::size_t>(length) >= text.size() - 1) {
    error = Reason(request.fromPath, length < 0 ? errno : ENAMETOOLONG);
    return false;
  }
  text[static_cast<std::size_t>(length)] = '\0';
  if (symlinkat(text.data(), request.toFolder, request.name.c_str()) != 0) {
    error = Reason(request.toPath, errno);
    return false;
  }
  return DeleteOriginal(request, error);
}

// Into a folder of that name already kept, or across file systems: entry by entry, and the
// emptied folder removed at the end.
bool MoveFolderContent(const MoveRequest& request, const struct stat& folder, std::string& error) {
  UniqueFd from = OpenFolderAt(request.fromFolder, request.name);
  if (!from) {
    error = Reason(request.fromPath, errno);
    return false;
  }
  int failed = 0;
  UniqueFd to = MakeFolderAt(request.toFolder, request.name, folder, failed);
  if (!to) {
    error = Reason(request.toPath, failed);
    return false;
  }
  std::vector<std::string> names;
  if (!ReadFolderNames(from.get(), names, failed)) {
    error = Reason(request.fromPath, failed);
    return false;
  }
  bool moved = true;
  for (const std::string& name : names) {
    MoveRequest inner = request;
    inner.fromFolder = from.get();
    inner.toFolder = to.get();
    inner.name = name;
    inner.fromPath = request.fromPath + "/" + name;
    inner.toPath = request.toPath + "/" + name;
    std::string innerError;
    if (!MoveEntry(inner, innerError)) {
      if (moved) error = innerError;
      moved = false;
    }
  }
  if (!moved) return false;
  if (unlinkat(request.fromFolder, request.name.c_str(), AT_REMOVEDIR) != 0) {
    error = Reason(request.fromPath, errno);
    return false;
  }
  return true;
}

}  // namespace

bool MoveEntry(const MoveRequest& request, std::string& error) {
  struct stat st;
  if (fstatat(request.fromFolder, request.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
    error = Reason(request.fromPath, errno);
    return false;
  }
  // A link is moved as the link it is, never followed.
  const int renamed = Rename(request);
  if (renamed == 0) return true;
  if (S_ISDIR(st.st_mode) && (renamed == EXDEV || renamed == EEXIST || renamed == ENOTEMPTY))
    return MoveFolderContent(request, st, error);
  if (renamed == EXDEV && S_ISREG(st.st_mode)) return CopyThenDelete(request, error);
  if (renamed == EXDEV && S_ISLNK(st.st_mode)) return RemakeLinkThenDelete(request, error);
  error = Reason(request.fromPath, renamed);
  return false;
}

}  // namespace vw
