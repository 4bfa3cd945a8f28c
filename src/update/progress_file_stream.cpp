#include "update/progress_file_stream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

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
  ::unlink(fileName.c_str());  // when that fails, the exclusive create below says why
  fd_ =
      UniqueFd(::open(fileName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
  if (!fd_.valid() || ::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0)
    throw UpdateError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
  total_ = std::max(FileSize(), forceFileSize);
}

void ProgressFileStream::Write(const char* data, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(fd_.get(), data + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      throw UpdateError("Cannot write file \"" + fileName_ + "\". " + std::strerror(errno));
    done += static_cast<std::size_t>(n);
  }
  position_ += static_cast<std::int64_t>(size);
  if (OnProgress) OnProgress(fileName_, position_, total_, uniqueId_);
}

std::int64_t ProgressFileStream::FileSize() const {
  struct stat info {};
  if (!fd_.valid() || ::fstat(fd_.get(), &info) != 0) return -1;
  return static_cast<std::int64_t>(info.st_size);
}

Status ProgressFileStream::Close() {
  if (!fd_.close()) return Error(errno, std::strerror(errno));
  return {};
}

}  // namespace vw
