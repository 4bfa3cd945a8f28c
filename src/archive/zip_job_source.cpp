/*
 * Feeds libzip the bytes of each added file through a callback source, whose state is a JobSource
 * bound to one job of a ZipRun. A stored file is read straight from disk. Otherwise the source
 * hands over the deflated bytes the pipeline produced, either from memory or from spilled
 * segments. Stat reports the size, method and CRC only after the writer has marked the job
 * decided. Every read checks the run's cancel and feeds its progress, and the callback wrapper
 * catches exceptions into the run so that none unwinds through libzip.
 */
#include "archive/zip_job_source.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_system.h"
#include "util/unique_fd.h"

namespace vw {
namespace {

// Bytes handed to the archive between two progress events.
constexpr std::int64_t kProgressStep = 256 << 10;

// Owned by libzip through its source: created in MakeJobSource and deleted on ZIP_SOURCE_FREE.
struct JobSource {
  ZipRun* run;
  std::size_t job;
  zip_error_t error;
  UniqueFd file;
  std::size_t offset = 0;   // in memory
  std::size_t segment = 0;  // in the spill file
  std::int64_t segmentOffset = 0;
  std::int64_t sinceEvent = 0;

  const DeflateJob& Job() const { return run->jobs[job]; }
  const std::string& Name() const { return run->names[job]; }
  // Records a failure of `zipError` with the system's error number; -1 for libzip.
  zip_int64_t Fail(int zipError, int systemError) {
    // The error reaches libzip through this source and also reaches the run with the entry's name;
    // the run keeps only its first failure.
    zip_error_set(&error, zipError, systemError);
    run->Fail(NamingItem(ZipErrorText(zipError, systemError), Name()));
    return -1;
  }
};

zip_int64_t SourceStat(JobSource& source, void* data, zip_uint64_t length) {
  auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &source.error);
  if (!st) return -1;
  zip_stat_init(st);
  // Until the job is decided, the stat goes back with no valid fields.
  if (!source.run->decided[source.job]) return sizeof(zip_stat_t);
  const DeflateJob& job = source.Job();
  st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_ENCRYPTION_METHOD;
  st->size = static_cast<zip_uint64_t>(job.size);
  st->encryption_method = ZIP_EM_NONE;
  st->comp_method = job.stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE;
  if (!job.stored) {
    // For deflated data, the compressed size and the CRC of the file's own bytes are given,
    // because the bytes read are not those of the file.
    st->valid |= ZIP_STAT_COMP_SIZE | ZIP_STAT_CRC;
    st->comp_size = static_cast<zip_uint64_t>(job.compressedSize);
    st->crc = job.crc;
  }
  return sizeof(zip_stat_t);
}

zip_int64_t SourceOpen(JobSource& source) {
  ZipRun& run = *source.run;
  if (run.Cancelled()) {
    zip_error_set(&source.error, ZIP_ER_CANCELLED, 0);
    return -1;
  }
  // Resetting the positions lets libzip open the source again and read from the start.
  source.offset = 0;
  source.segment = 0;
  source.segmentOffset = 0;
  if (source.Job().stored) {
    source.file.reset(fs::OpenPathForReading(source.Job().path));
    if (!source.file) return source.Fail(ZIP_ER_OPEN, errno);
  }
  run.Progress(0, source.Name());
  return 0;
}

// A stored file is read from the disk as it is.
zip_int64_t ReadStored(JobSource& source, unsigned char* out, zip_uint64_t length) {
  for (;;) {
    const ssize_t n = fs::Read(source.file.get(), out, length);
    // A result of 0 means end of file; a read interrupted by a signal is retried.
    if (n >= 0) return n;
    if (errno != EINTR) return source.Fail(ZIP_ER_READ, errno);
  }
}

// Deflated bytes that went to the spill file are read piece by piece.
zip_int64_t ReadSpilled(JobSource& source, unsigned char* out, zip_uint64_t length) {
  const std::vector<SpillSegment>& segments = source.Job().segments;
  std::size_t count = 0;
  // The loop only steps past exhausted segments and stops once a read yields bytes, so each call
  // returns bytes from at most one segment. After the last segment it returns 0.
  while (source.segment < segments.size() && count == 0) {
    const SpillSegment& piece = segments[source.segment];
    std::int64_t left = piece.length - source.segmentOffset;
    if (left <= 0) {
      ++source.segment;
      source.segmentOffset = 0;
      continue;
    }
    count =
        static_cast<std::size_t>(std::min<std::int64_t>(left, static_cast<std::int64_t>(length)));
    const Status read =
        source.run->pipeline->ReadSpill(piece.offset + source.segmentOffset, out, count);
    if (!read.ok()) return source.Fail(ZIP_ER_READ, read.errorCode().value_or(EIO));
    source.segmentOffset += static_cast<std::int64_t>(count);
  }
  return static_cast<zip_int64_t>(count);
}

zip_int64_t ReadInMemory(JobSource& source, unsigned char* out, zip_uint64_t length) {
  const std::vector<unsigned char>& data = source.Job().data;
  // offset only grows by what was copied, so it never passes data.size().
  const std::size_t count = std::min<std::size_t>(data.size() - source.offset, length);
  std::memcpy(out, data.data() + source.offset, count);
  source.offset += count;
  return static_cast<zip_int64_t>(count);
}

// Progress counts the file's own bytes, whatever its compression, once per step of bytes.
void CountRead(JobSource& source, zip_int64_t count) {
  source.sinceEvent += count;
  // Bytes below the step are held back, so a tail smaller than the step never reaches Progress.
  if (source.sinceEvent < kProgressStep) return;
  const DeflateJob& job = source.Job();
  // The count is scaled to the file's own size. With size 1000 and compressedSize 250, 262144
  // deflated bytes count as 1048576.
  std::int64_t units = job.compressedSize > 0 ? source.sinceEvent * job.size / job.compressedSize
                                              : source.sinceEvent;
  source.run->Progress(units, source.Name());
  source.sinceEvent = 0;
}

zip_int64_t SourceRead(JobSource& source, void* data, zip_uint64_t length) {
  if (source.run->Cancelled()) {
    zip_error_set(&source.error, ZIP_ER_CANCELLED, 0);
    return -1;
  }
  auto* out = static_cast<unsigned char*>(data);
  const DeflateJob& job = source.Job();
  // The job picks the reader: the disk for a stored file, the spill file when it has segments,
  // otherwise memory.
  const zip_int64_t count = job.stored              ? ReadStored(source, out, length)
                            : !job.segments.empty() ? ReadSpilled(source, out, length)
                                                    : ReadInMemory(source, out, length);
  if (count < 0) return -1;
  CountRead(source, count);
  return count;
}

zip_int64_t SourceCommand(JobSource* source, void* data, zip_uint64_t length,
                          zip_source_cmd_t command) {
  switch (command) {
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    case ZIP_SOURCE_STAT:
      return SourceStat(*source, data, length);
    case ZIP_SOURCE_OPEN:
      return SourceOpen(*source);
    case ZIP_SOURCE_READ:
      return SourceRead(*source, data, length);
    case ZIP_SOURCE_CLOSE:
      // Close drops the file handle and hands the job to the pipeline's Release.
      source->file.reset();
      source->run->pipeline->Release(source->job);
      return 0;
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
      zip_error_fini(&source->error);
      delete source;
      return 0;
    default:
      zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

zip_int64_t SourceCallback(void* userdata, void* data, zip_uint64_t length,
                           zip_source_cmd_t command) {
  auto* source = static_cast<JobSource*>(userdata);
  try {
    return SourceCommand(source, data, length, command);
  } catch (...) {
    // Only the first exception is kept; the writer raises it again once zip_close has returned.
    if (!source->run->escaped) source->run->escaped = std::current_exception();
    zip_error_set(&source->error, ZIP_ER_INTERNAL, 0);
    return -1;
  }
}

}  // namespace

zip_source_t* MakeJobSource(zip_t* archive, ZipRun& run, std::size_t job) {
  // Aggregate initialisation follows the field order: run, job, error, file, then the four
  // counters.
  auto* state = new JobSource{&run, job, {}, {}, 0, 0, 0, 0};
  zip_error_init(&state->error);
  zip_source_t* source = zip_source_function(archive, SourceCallback, state);
  if (!source) {
    // No FREE command will come for a source libzip refused, so the state is freed here.
    zip_error_fini(&state->error);
    delete state;
  }
  return source;
}

int CancelCallback(zip_t*, void* state) {
  auto* run = static_cast<ZipRun*>(state);
  try {
    // If the cancel check throws, the callback answers 1 so libzip stops, and the exception is
    // kept for the writer.
    return run->Cancelled() ? 1 : 0;
  } catch (...) {
    if (!run->escaped) run->escaped = std::current_exception();
    return 1;
  }
}

}  // namespace vw
