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

constexpr std::string_view kStagingPrefix = ".~vaultwick-restore-";
constexpr std::size_t kStagingRandom = 8;

std::string StagingName() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937_64 engine{std::random_device{}()};
  std::string name(kStagingPrefix);
  for (std::size_t i = 0; i < kStagingRandom; ++i)
    name += kAlphabet[engine() % (sizeof(kAlphabet) - 1)];
  return name;
}

// The file itself, never a link: a link planted in the backup must not carry another file
// out of it.
Result<UniqueFd> OpenRegularFile(int folder, const std::string& name) {
  UniqueFd fd(
      openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) return Error(std::strerror(errno));
  struct stat st;
  if (fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return Error("not a regular file");
  return fd;
}

}  // namespace

bool IsRestoreStagingName(std::string_view name) {
  return name.size() == kStagingPrefix.size() + kStagingRandom &&
         name.substr(0, kStagingPrefix.size()) == kStagingPrefix &&
         IsRandomSuffix(name.substr(kStagingPrefix.size()));
}

Status CopyFileInto(const CopyIntoRequest& request) {
  const Result<UniqueFd> source = OpenRegularFile(request.fromFolder, request.fromName);
  if (!source.ok()) return Error(source.error());
  // The engine's copy opens its source by name; the descriptor's own name opens this very file
  // again, whatever happens to the path meanwhile.
  const std::string sourceByDescriptor = "/proc/self/fd/" + std::to_string(source.value().get());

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
    return Error(report.sourceChanged ? "the file changed while it was copied"
                 : copyError.empty()  ? "copy stopped"
                                      : copyError);
  }
  const int renamed = request.replace ? (renameat(request.toFolder, staging.c_str(),
                                                  request.toFolder, request.toName.c_str()) == 0
                                             ? 0
                                             : errno)
                                      : RenameNoReplace(request.toFolder, staging, request.toFolder,
                                                        request.toName);
  if (renamed != 0) {
    // The copy under its temporary name is of no use: it goes if it can; what is told is
    // why it did not take its name.
    unlinkat(request.toFolder, staging.c_str(), 0);
    return Error(renamed == EEXIST ? "it exists" : std::strerror(renamed));
  }
  return {};
}

}  // namespace vw
