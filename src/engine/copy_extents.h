#pragma once
// The data extents of a file being copied. A sparse source (one with holes below its size,
// as SEEK_DATA and SEEK_HOLE tell) has only its data copied: a hole is passed over on both
// sides, so the copy keeps it. A file without holes, or on a file system that cannot tell,
// is copied exactly as before. Both descriptors are used at their current offsets, which
// the copy loop's reads and writes move on.

#include <cstddef>
#include <cstdint>

#include "platform/file_system.h"

namespace vw {

class CopyExtents {
 public:
  // `in` at offset 0 with its status when opened, `chunk` the copy's step. Only a file with
  // fewer blocks than its length can hold a hole: no other file is asked about its extents.
  CopyExtents(int in, int out, const fs::FileStat& source, std::size_t chunk);

  bool Sparse() const { return sparse_; }

  // Instead of fs::CopyFileData from the current offsets: copies up to `count` bytes of
  // data at `offset`, or passes over the hole there (at most `count` bytes). The bytes
  // done, 0 or -1 as fs::CopyFileData gives them.
  ssize_t CopyOrSkip(std::int64_t offset, std::size_t count);
  // Passes over the hole at `offset` (at most `count` bytes, and never past the chunk's
  // end); the bytes passed over, 0 when data begins here, -1 when the offsets cannot move.
  std::int64_t SkipHole(std::int64_t offset, std::size_t count);
  // How much to read at `offset`: `want`, for a sparse source no further than its data and
  // the chunk's end go.
  std::size_t ReadLength(std::int64_t offset, std::size_t want);
  // True when the progress handler hears of this position: after every chunk, as for a
  // file without holes, and at the end.
  bool ChunkDone(std::int64_t position) const;
  // The copy of a source that ends in a hole gets the source's length. False on failure.
  [[nodiscard]] bool Finish();

 private:
  // Where the data around `offset` lies: [dataStart_, dataEnd_) is the first data at or
  // after it, a hole runs from holeStart_ up to dataStart_. `in` stays at `offset`.
  void Locate(std::int64_t offset);
  std::int64_t ChunkEnd(std::int64_t offset) const;
  [[nodiscard]] bool MoveBoth(std::int64_t offset);

  int in_;
  int out_;
  std::int64_t size_;
  std::int64_t chunk_;
  bool sparse_ = false;
  std::int64_t holeStart_ = 0;
  std::int64_t dataStart_ = 0;
  std::int64_t dataEnd_ = 0;
};

}  // namespace vw
