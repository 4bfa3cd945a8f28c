#include "engine/versions/copy_into.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "engine/versions/folder_at.h"
#include "util/unique_fd.h"

namespace vw {
namespace {

constexpr const char* kStagingPrefix = ".~vaultwick-restore-";

std::string StagingName() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 engine{std::random_device{}()};
  std::string name = kStagingPrefix;
  for (int i = 0; i < 8; ++i) name += kAlphabet[engine() % (sizeof(kAlphabet) - 1)];
  return name;
}

// The file itself, never a link: a link planted in the backup must not carry another file
// out of it.
UniqueFd OpenRegularFile(int folder, const std::string& name, std::string& error) {
  UniqueFd fd(
      openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  struct stat st;
  if (!fd) {
    error = std::strerror(errno);
  } else if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
    error = "not a regular file";
    fd.reset();
  }
  return fd;
}

}  // namespace

bool CopyFileInto(const CopyIntoRequest& request, std::string& error) {
  UniqueFd source = OpenRegularFile(request.fromFolder, request.fromName, error);
  if (!source) return false;
  // The engine's copy opens its source by name; the descriptor's own name opens this very file
  // again, whatever happens to the path meanwhile.
  const std::string sourceByDescriptor = "/proc/self/fd/" + std::to_string(source.get());

  std::string staging = StagingName();
  struct stat st;
  while (fstatat(request.toFolder, staging.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
    staging = StagingName();

  std::string copyError;
  const CopyProgressHandler handler = [&](const std::string&, const std::string&,
                                          std::int64_t total, std::int64_t copied,
                                          const std::string& text, bool& stop) {
    if (!text.empty()) copyError = text;
    if (request.progress)
      request.progress(request.fromPath, request.toPath, total, copied, text, stop);
  };
  CopyReport report;
  if (!FastCopyFileAt(sourceByDescriptor, request.toFolder, staging, request.toPath, handler,
                      request.io, &report)) {
    error = report.sourceChanged ? "the file changed while it was copied"
            : copyError.empty()  ? "copy stopped"
                                 : copyError;
    return false;
  }
  const int renamed = request.replace ? (renameat(request.toFolder, staging.c_str(),
                                                  request.toFolder, request.toName.c_str()) == 0
                                             ? 0
                                             : errno)
                                      : RenameNoReplace(request.toFolder, staging, request.toFolder,
                                                        request.toName);
  if (renamed != 0) {
    unlinkat(request.toFolder, staging.c_str(), 0);
    error = renamed == EEXIST ? "it exists" : std::strerror(renamed);
    return false;
  }
  return true;
}

}  // namespace vw
