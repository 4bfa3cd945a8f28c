#include "engine/versions/move_entry.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/versions/copy_into.h"
#include "engine/versions/folder_at.h"
#include "platform/file_system.h"
#include "util/paths.h"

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
Status DeleteOriginal(const MoveRequest& request) {
  if (fs::RemoveFileAt(request.fromFolder, request.name) == 0) return {};
  const int failed = errno;
  // Should the copy stay too, the original is still whole: nothing is lost either way.
  fs::RemoveFileAt(request.toFolder, request.name);
  return Error(Reason(request.fromPath, failed));
}

// Across file systems: a complete copy first, then the original goes.
Status CopyThenDelete(const MoveRequest& request) {
  CopyIntoRequest copy;
  copy.fromFolder = request.fromFolder;
  copy.fromName = request.name;
  copy.fromPath = request.fromPath;
  copy.toFolder = request.toFolder;
  copy.toName = request.name;
  copy.toPath = request.toPath;
  copy.progress = request.progress;
  copy.io = request.io ? request.io->copy : nullptr;
  if (const Status copied = CopyFileInto(copy); !copied.ok())
    return Error(request.fromPath + ": " + copied.error());
  return DeleteOriginal(request);
}

// Across file systems a link is made again with the same text.
Status RemakeLinkThenDelete(const MoveRequest& request) {
  std::string text;
  if (fs::ReadLinkAt(request.fromFolder, request.name, text) != 0)
    return Error(Reason(request.fromPath, errno));
  if (fs::MakeLinkAt(text, request.toFolder, request.name) != 0)
    return Error(Reason(request.toPath, errno));
  return DeleteOriginal(request);
}

// Into a folder of that name already kept, or across file systems: entry by entry, and the
// emptied folder removed at the end.
Status MoveFolderContent(const MoveRequest& request, const fs::FileStat& folder) {
  UniqueFd from = OpenFolderAt(request.fromFolder, request.name);
  if (!from) return Error(Reason(request.fromPath, errno));
  const Result<UniqueFd> to = MakeFolderAt(request.toFolder, request.name, folder);
  if (!to.ok()) return Error(request.toPath + ": " + to.error());
  const Result<std::vector<std::string>> names = ReadFolderNames(from.get());
  if (!names.ok()) return Error(request.fromPath + ": " + names.error());
  // Every entry is tried; the first failure is the one told.
  Status moved;
  for (const std::string& name : names.value()) {
    MoveRequest inner = request;
    inner.fromFolder = from.get();
    inner.toFolder = to.value().get();
    inner.name = name;
    inner.fromPath = request.fromPath + kPathDelim + name;
    inner.toPath = request.toPath + kPathDelim + name;
    if (Status innerMoved = MoveEntry(inner); !innerMoved.ok() && moved.ok())
      moved = std::move(innerMoved);
  }
  if (!moved.ok()) return moved;
  if (fs::RemoveFolderAt(request.fromFolder, request.name) != 0)
    return Error(Reason(request.fromPath, errno));
  return {};
}

}  // namespace

Status MoveEntry(const MoveRequest& request) {
  fs::FileStat st;
  if (fs::StatAt(request.fromFolder, request.name, &st) != 0)
    return Error(Reason(request.fromPath, errno));
  // A link is moved as the link it is, never followed.
  const int renamed = Rename(request);
  if (renamed == 0) return {};
  if (S_ISDIR(st.st_mode) && (renamed == EXDEV || renamed == EEXIST || renamed == ENOTEMPTY))
    return MoveFolderContent(request, st);
  if (renamed == EXDEV && S_ISREG(st.st_mode)) return CopyThenDelete(request);
  if (renamed == EXDEV && S_ISLNK(st.st_mode)) return RemakeLinkThenDelete(request);
  return Error(Reason(request.fromPath, renamed));
}

}  // namespace vw
