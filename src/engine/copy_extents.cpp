/*
 * Tracks where a sparse source's data and holes lie, so a copy loop copies only data and seeks
 * both descriptors over holes. The constructor decides sparseness once; Locate caches one
 * hole-plus-data window around an offset, which CopyOrSkip, SkipHole and ReadLength consult before
 * acting. Finish then gives the output the source's length.
 */
#include "engine/copy_extents.h"

#include <algorithm>
#include <cerrno>

#include "platform/file_system.h"

namespace vw {

CopyExtents::CopyExtents(int in, int out, const fs::FileStat& source, std::size_t chunk)
    : in_(in),
      out_(out),
      size_(static_cast<std::int64_t>(source.st_size)),
      chunk_(static_cast<std::int64_t>(chunk)) {
  // When the allocated 512-byte blocks cover the size, there is no hole to find: 10 blocks (5120
  // bytes) for a 5000-byte file leave sparse_ false.
  if (size_ <= 0 || static_cast<std::int64_t>(source.st_blocks) * 512 >= size_) return;
  const std::int64_t hole = fs::SeekHole(in, 0);
  // The question moved the offset: back to the start, which a regular file always allows.
  const bool atStart = fs::Seek(in, 0) == 0;
  sparse_ = atStart && hole >= 0 && hole < size_;
  dataStart_ = dataEnd_ = 0;
  // holeStart_ 1 above dataEnd_ 0 makes the cached window empty, so the first Locate always
  // queries.
  holeStart_ = 1;  // nothing known yet
}

void CopyExtents::Locate(std::int64_t offset) {
  // The offset already lies inside the cached window.
  if (offset >= holeStart_ && offset < dataEnd_) return;
  std::int64_t data = fs::SeekData(in_, offset);
  if (data < 0) {
    // ENXIO: no data after the offset, the rest is a hole. A file system that fails to
    // tell has its rest copied as data.
    data = errno == ENXIO ? size_ : offset;
  }
  std::int64_t hole = data < size_ ? fs::SeekHole(in_, data) : size_;
  if (hole < 0) hole = size_;
  holeStart_ = offset;
  // Clamped to the file: offset 100, data 4096, hole 8192, size 6000 give [4096, 6000).
  dataStart_ = std::min<std::int64_t>(std::max<std::int64_t>(data, offset), size_);
  dataEnd_ = std::min<std::int64_t>(std::max<std::int64_t>(hole, dataStart_), size_);
  // The seeks above moved `in`; the copy loop reads from `offset`.
  fs::Seek(in_, offset);
}

std::int64_t CopyExtents::ChunkEnd(std::int64_t offset) const {
  // Chunk 1024 at offset 1500 ends at 2048, or at size_ if that is smaller.
  return std::min(size_, (offset / chunk_ + 1) * chunk_);
}

bool CopyExtents::MoveBoth(std::int64_t offset) {
  return fs::Seek(in_, offset) == offset && fs::Seek(out_, offset) == offset;
}

ssize_t CopyExtents::CopyOrSkip(std::int64_t offset, std::size_t count) {
  if (sparse_) {
    Locate(offset);
    if (offset < dataStart_) {
      const std::int64_t length =
          std::min<std::int64_t>(dataStart_ - offset, static_cast<std::int64_t>(count));
      return MoveBoth(offset + length) ? static_cast<ssize_t>(length) : -1;
    }
    // Copying stops at dataEnd_, so the next call meets the hole.
    count = static_cast<std::size_t>(
        std::min<std::int64_t>(static_cast<std::int64_t>(count), dataEnd_ - offset));
  }
  return fs::CopyFileData(in_, out_, count);
}

std::int64_t CopyExtents::SkipHole(std::int64_t offset, std::size_t count) {
  if (!sparse_) return 0;
  Locate(offset);
  if (offset >= dataStart_) return 0;
  const std::int64_t length =
      std::min({dataStart_ - offset, static_cast<std::int64_t>(count), ChunkEnd(offset) - offset});
  return MoveBoth(offset + length) ? length : -1;
}

std::size_t CopyExtents::ReadLength(std::int64_t offset, std::size_t want) {
  if (!sparse_) return want;
  Locate(offset);
  const std::int64_t limit = std::min(dataEnd_, ChunkEnd(offset)) - offset;
  // Never 0, even when the limit is 0 or less.
  return static_cast<std::size_t>(
      std::max<std::int64_t>(1, std::min(static_cast<std::int64_t>(want), limit)));
}

bool CopyExtents::ChunkDone(std::int64_t position) const {
  return !sparse_ || position == size_ || position % chunk_ == 0;
}

bool CopyExtents::Finish() {
  // The output ends after its last written data; truncating to size_ restores a trailing hole.
  return !sparse_ || fs::Truncate(out_, size_) == 0;
}

}  // namespace vw
