#include "update/progress_file_stream.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/file_system.h"
#include "update/update_error.h"

namespace vw {
namespace {

std::string NextUniqueId() {
  static std::atomic<unsigned> counter{0};
  return "stream" + std::to_string(++counter);
}

}  // namespace

ProgressFileStream::ProgressFileStream(const std::string& fileName, std::int64_t forceFileSize)
    : fileName_(fileName), uniqueId_(NextUniqueId()) {
  // Replaced by a new file, never written through: a link planted under the name (symbolic
  // or hard) would otherwise carry the bytes to whatever it points at.
  fs::RemoveFile(fileName);  // when that fails, the exclusive create below says why
  fd_ = UniqueFd(fs::CreateNewFile(fileName, 0644));
  if (!fd_.valid() || fs::LockFile(fd_.get()) != 0)
    throw UpdateError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
  total_ = std::max(FileSize(), forceFileSize);
}

void ProgressFileStream::Write(const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = fs::Write(fd_.get(), data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      throw UpdateError("Cannot write file \"" + fileName_ + "\". " + std::strerror(errno));
    done += static_cast<std::size_t>(n);
  }
  position_ += static_cast<std::int64_t>(size);
  if (onProgress) onProgress(fileName_, position_, total_, uniqueId_);
}

std::int64_t ProgressFileStream::FileSize() const {
  fs::FileStat info{};
  if (!fd_.valid() || fs::StatOpen(fd_.get(), &info) != 0) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

Status ProgressFileStream::Close() {
  if (!fd_.close()) return Error(errno, std::strerror(errno));
  return {};
}

}  // namespace vw
