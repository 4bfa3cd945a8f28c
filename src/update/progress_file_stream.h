#pragma once
// A file opened for a download, reporting its progress: an existing file is replaced
// by a new one (created exclusively, never through a link), the stream is locked for
// exclusive use, and every write raises onProgress with the bytes written so far and the
// total.

#include <cstdint>
#include <functional>
#include <string>

#include "util/result.h"
#include "util/unique_fd.h"

namespace vw {

class ProgressFileStream {
 public:
  using ProgressHandler = std::function<void(const std::string& fileName, std::int64_t pos,
                                             std::int64_t size, const std::string& uniqueId)>;

  // Creates or empties `fileName`. Throws UpdateError when it cannot be opened.
  ProgressFileStream(const std::string& fileName, std::int64_t forceFileSize);

  // Writes all of `data`; throws UpdateError when the file system refuses.
  void Write(const char* data, std::size_t size);
  std::int64_t FileSize() const;  // -1 when it cannot be read
  // Closes now; fails when the close reports an error (written data may be lost).
  Status Close();

  std::int64_t Total() const { return total_; }
  ProgressHandler onProgress;

 private:
  std::string fileName_;
  std::string uniqueId_;
  UniqueFd fd_;
  std::int64_t position_ = 0;
  std::int64_t total_ = 0;
};

}  // namespace vw
