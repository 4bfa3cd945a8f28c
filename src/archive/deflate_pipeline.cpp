/*
 * Compresses the files of a ZIP archive on worker threads while a writer takes the results in
 * order. The jobs vector is shared: the constructor marks storeAsIs jobs as finished, and Start
 * launches workers that each take the next unfinished index under mutex_. Process reads a file,
 * computes its CRC and deflates it. Files up to 16 MiB are done in one piece and kept in memory
 * while the total held stays under 128 MiB; larger output goes to one shared spill file. The
 * writer waits on each job with WaitFor, reads its bytes or spill segments, then calls Release.
 */
#include "archive/deflate_pipeline.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <exception>
#include <string>

#include "platform/file_system.h"

namespace vw {
namespace {

// Files up to this size are read and deflated in one piece; larger ones stream in chunks.
constexpr std::int64_t kWholeFileLimit = 16 << 20;
// Deflated bytes held in memory across all jobs; the rest goes to the spill file.
constexpr std::int64_t kHeldLimit = 128 << 20;
// Read and output buffer size for streamed files: 1 MiB.
constexpr std::size_t kChunk = 1 << 20;

struct DeflateStream {
  z_stream z{};
  bool ready = false;
  explicit DeflateStream(int level) {
    // A negative window size makes zlib write raw deflate with no zlib header or trailer, as ZIP
    // entries hold.
    ready = deflateInit2(&z, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
  }
  ~DeflateStream() {
    // deflateEnd is called only for a stream whose init succeeded.
    if (ready) deflateEnd(&z);
  }
  DeflateStream(const DeflateStream&) = delete;
  DeflateStream& operator=(const DeflateStream&) = delete;
};

// An unnamed file under $TMPDIR that vanishes with its descriptor.
UniqueFd OpenSpillFile() {
  // An unset or empty TMPDIR falls back to /tmp.
  const char* dir = std::getenv("TMPDIR");
  const std::string folder = (dir && *dir) ? dir : "/tmp";
  return UniqueFd(fs::MakeAnonymousTempFile(folder));
}

bool WriteAllAt(int fd, const unsigned char* data, std::size_t size, std::int64_t offset) {
  while (size > 0) {
    const ssize_t n = fs::WriteAt(fd, data, size, offset);
    if (n < 0) {
      // Interrupted writes are retried, and partial writes move on by the bytes written.
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

// Reads up to `size` bytes; returns the count, 0 at the end, -1 on an error (errno set).
ssize_t ReadSome(int fd, unsigned char* data, std::size_t size) {
  for (;;) {
    const ssize_t n = fs::Read(fd, data, size);
    if (n >= 0 || errno != EINTR) return n;
  }
}

}  // namespace

DeflatePipeline::DeflatePipeline(std::vector<DeflateJob>& jobs, int level, unsigned threads)
    : jobs_(jobs), done_(jobs.size(), 0), level_(level), threadCount_(std::max(1u, threads)) {
  for (std::size_t i = 0; i < jobs_.size(); ++i) {
    // These jobs are finished before any worker starts; the file is never opened here, and the
    // sizes are taken from plannedSize.
    if (jobs_[i].storeAsIs) {
      jobs_[i].stored = true;
      jobs_[i].size = jobs_[i].compressedSize = jobs_[i].plannedSize;
      done_[i] = 1;
    }
  }
}

DeflatePipeline::~DeflatePipeline() {
  Stop();
}

void DeflatePipeline::Start() {
  for (unsigned i = 0; i < threadCount_; ++i) threads_.emplace_back([this] { Work(); });
}

void DeflatePipeline::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  // Workers notice stop_ when they next pick a job, and the streaming loop also checks it per
  // chunk.
  for (std::thread& thread : threads_) thread.join();
  threads_.clear();
}

bool DeflatePipeline::WaitFor(std::size_t index, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  // The predicate guards against spurious wakeups; false means the timeout passed first.
  return changed_.wait_for(lock, timeout, [&] { return done_[index] != 0; });
}

void DeflatePipeline::Release(std::size_t index) {
  DeflateJob& job = jobs_[index];
  // Spilled and stored jobs hold no data, so this subtracts 0 for them.
  heldBytes_ -= static_cast<std::int64_t>(job.data.size());
  // Swapping with an empty vector frees the capacity, which clear alone would keep.
  std::vector<unsigned char>().swap(job.data);
}

bool DeflatePipeline::ReadSpill(std::int64_t offset, unsigned char* data, std::size_t size) const {
  while (size > 0) {
    const ssize_t n = fs::ReadAt(spill_.get(), data, size, offset);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // Reaching end of file before `size` bytes are read is reported as EIO.
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
    offset += n;
  }
  return true;
}

void DeflatePipeline::Work() {
  for (;;) {
    std::size_t index;
    {
      std::lock_guard lock(mutex_);
      while (next_ < jobs_.size() && done_[next_]) ++next_;
      if (stop_ || next_ >= jobs_.size()) return;
      index = next_++;
    }
    try {
      Process(jobs_[index]);
    } catch (const std::exception&) {
      // Out of memory for a file's buffers: that file fails, the worker lives on.
      jobs_[index].failure = DeflateJob::Failure::Read;
      jobs_[index].errorNumber = ENOMEM;
    }
    {
      std::lock_guard lock(mutex_);
      // Set under the mutex, so a WaitFor that sees it also sees the job's results.
      done_[index] = 1;
    }
    changed_.notify_all();
  }
}

bool DeflatePipeline::Spill(DeflateJob& job, const unsigned char* data, std::size_t length) {
  std::int64_t offset;
  {
    std::lock_guard lock(spillMutex_);
    // The spill file is opened on first need, only once; a failure is remembered, so later spills
    // fail with the same errno without retrying.
    if (!spill_ && spillError_ == 0) {
      spill_ = OpenSpillFile();
      if (!spill_) spillError_ = errno;
    }
    if (!spill_) {
      errno = spillError_;
      return false;
    }
    // The byte range is reserved under the lock and written outside it, so concurrent jobs write
    // disjoint ranges.
    offset = spillEnd_;
    spillEnd_ += static_cast<std::int64_t>(length);
  }
  if (!WriteAllAt(spill_.get(), data, length, offset)) return false;
  // A write that continues the job's last segment extends it: {0,100} plus 50 bytes at offset 100
  // becomes {0,150}.
  if (!job.segments.empty() && job.segments.back().offset + job.segments.back().length == offset) {
    job.segments.back().length += static_cast<std::int64_t>(length);
  } else {
    job.segments.push_back({offset, static_cast<std::int64_t>(length)});
  }
  return true;
}

bool DeflatePipeline::Keep(DeflateJob& job, std::vector<unsigned char>& packed,
                           std::size_t length) {
  auto size = static_cast<std::int64_t>(length);
  // fetch_add returns the old total: with 120 MiB held, a 10 MiB result makes 130 MiB, over the
  // limit, so it is taken back and spilled.
  if (heldBytes_.fetch_add(size) + size <= kHeldLimit) {
    packed.resize(length);
    // Drops the deflateBound slack before the buffer is held.
    packed.shrink_to_fit();
    job.data = std::move(packed);
    return true;
  }
  heldBytes_ -= size;
  return Spill(job, packed.data(), length);
}

void DeflatePipeline::Process(DeflateJob& job) {
  using Failure = DeflateJob::Failure;
  auto fail = [&job](Failure failure, int err) {
    job.failure = failure;
    job.errorNumber = err;
  };
  UniqueFd file(fs::OpenPathForReading(job.path));
  if (!file) return fail(Failure::Open, errno);
  DeflateStream stream(level_);
  // A stream that failed to initialise is reported as out of memory.
  if (!stream.ready) return fail(Failure::Read, ENOMEM);
  uLong crc = crc32(0, nullptr, 0);

  if (job.plannedSize <= kWholeFileLimit) {
    // One byte beyond the planned size means the end is confirmed by a read returning 0; a file
    // that grew doubles the buffer.
    std::vector<unsigned char> raw(static_cast<std::size_t>(job.plannedSize) + 1);
    std::size_t used = 0;
    for (;;) {
      if (used == raw.size()) raw.resize(raw.size() * 2);
      ssize_t n = ReadSome(file.get(), raw.data() + used, raw.size() - used);
      if (n < 0) return fail(Failure::Read, errno);
      if (n == 0) break;
      used += static_cast<std::size_t>(n);
    }
    job.size = static_cast<std::int64_t>(used);
    // The CRC and size cover the bytes actually read, not the planned size.
    job.crc = static_cast<std::uint32_t>(crc32_z(crc, raw.data(), used));
    if (used > 0) {
      std::vector<unsigned char> packed(deflateBound(&stream.z, used));
      stream.z.next_in = raw.data();
      stream.z.avail_in = static_cast<uInt>(used);
      stream.z.next_out = packed.data();
      stream.z.avail_out = static_cast<uInt>(packed.size());
      // The output buffer is sized by deflateBound, so a single Z_FINISH call has to end the
      // stream.
      if (deflate(&stream.z, Z_FINISH) != Z_STREAM_END) return fail(Failure::Read, EIO);
      std::size_t length = stream.z.total_out;
      // Only output smaller than the input is kept; equal or larger output, and empty files, are
      // stored.
      if (length < used) {
        // The raw bytes are freed before Keep, which lowers peak memory.
        std::vector<unsigned char>().swap(raw);
        job.compressedSize = static_cast<std::int64_t>(length);
        if (!Keep(job, packed, length)) return fail(Failure::Spill, errno);
        return;
      }
    }
    job.stored = true;
    job.compressedSize = job.size;
    return;
  }

  std::vector<unsigned char> in(kChunk), out(kChunk);
  std::int64_t total = 0;
  bool finished = false;
  while (!finished) {
    // Checked per chunk, so Stop need not wait for a whole large file.
    if (stop_) return fail(Failure::Read, ECANCELED);
    ssize_t n = ReadSome(file.get(), in.data(), in.size());
    if (n < 0) return fail(Failure::Read, errno);
    crc = crc32_z(crc, in.data(), static_cast<std::size_t>(n));
    total += n;
    // A read of 0 bytes means end of file, so Z_FINISH flushes the rest of the stream.
    int flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
    stream.z.next_in = in.data();
    stream.z.avail_in = static_cast<uInt>(n);
    do {
      stream.z.next_out = out.data();
      stream.z.avail_out = static_cast<uInt>(out.size());
      // The inner loop repeats while deflate fills the whole output buffer, since more output may
      // be pending.
      int rc = deflate(&stream.z, flush);
      if (rc == Z_STREAM_ERROR) return fail(Failure::Read, EIO);
      std::size_t produced = out.size() - stream.z.avail_out;
      if (produced > 0 && !Spill(job, out.data(), produced)) return fail(Failure::Spill, errno);
      if (rc == Z_STREAM_END) finished = true;
    } while (stream.z.avail_out == 0);
  }
  job.size = total;
  job.crc = static_cast<std::uint32_t>(crc);
  // total_out counts every byte written to the spill segments.
  job.compressedSize = static_cast<std::int64_t>(stream.z.total_out);
  if (job.compressedSize >= job.size) {
    // Deflate did not help: store, reading the file again when the writer gets to it.
    job.segments.clear();
    job.stored = true;
    job.compressedSize = job.size;
  }
}

}  // namespace vw
