#include "engine/versions/copy_into.h"

#include <cerrno>
#include <cstring>
#include <random>

#include "engine/versions/folder_at.h"
#include "platform/file_system.h"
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
  UniqueFd fd(fs::OpenFileForReadingAt(folder, name));
  if (!fd) return Error(std::strerror(errno));
  fs::FileStat st;
  if (fs::StatOpen(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return Error("not a regular file");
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

  std::string staging = StagingName();
  fs::FileStat st;
  while (fs::StatAt(request.toFolder, staging, &st) == 0) staging = StagingName();

  std::string copyError;
  const CopyProgressHandler handler = [&](const std::string&, const std::string&,
                                          std::int64_t total, std::int64_t copied,
                                          const std::string& text, bool& stop) {
    if (!text.empty()) copyError = text;
    if (request.progress)
      request.progress(request.fromPath, request.toPath, total, copied, text, stop);
  };
  // From the descriptor opened above: this very file, whatever happens to the path meanwhile.
  const CopyOutcome copied =
      FastCopyOpenFileAt(source.value().get(), request.fromPath, request.toFolder, staging,
                         request.toPath, handler, request.io);
  if (!copied.copied) {
    return Error(copied.report.sourceChanged ? "the file changed while it was copied"
                 : copyError.empty()         ? "copy stopped"
                                             : copyError);
  }
  const int renamed = request.replace ? (fs::RenameAt(request.toFolder, staging, request.toFolder,
                                                      request.toName, fs::RenameMode::Replace) == 0
                                             ? 0
                                             : errno)
                                      : RenameNoReplace(request.toFolder, staging, request.toFolder,
                                                        request.toName);
  if (renamed != 0) {
    // The copy under its temporary name is of no use: it goes if it can; what is told is
    // why it did not take its name.
    fs::RemoveFileAt(request.toFolder, staging);
    return Error(renamed == EEXIST ? "it exists" : std::strerror(renamed));
  }
  return {};
}

}  // namespace vw
